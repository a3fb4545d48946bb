// The JSON type form: one JSON value per Type, as the protocol carries types.
//   "string" "number" "bool" "dynamic"
//   ["list",T] ["set",T] ["map",T] ["tuple",[T,...]]
//   ["object",{"name":T,...}] or ["object",{...},["optional",...]]
// Type::MarshalJSON writes it (compact, names in ascending byte order); the
// readers here parse it.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/result.h"
#include "protocol/ovtypes/type.h"

namespace ovtypes {

// The most types one type form describes, itself and every element and
// attribute type counted. A type's record takes several times the bytes of
// its form, and every value of it must be decoded against it; real
// configurations use types of a few dozen.
inline constexpr size_t kMaxJSONTypeFormTypes = size_t{1} << 16;

// Parses a JSON type form. The whole input must be one valid JSON value
// (blanks around it allowed), nested at most kMaxJSONNestingDepth deep.
// Malformed JSON gives the JSON reader's syntax error; a well-formed text that
// is no type form gives "invalid type description", "invalid primitive type
// name %q", "invalid complex type description", "invalid complex type kind
// name" or "unexpected extra data in type description"; a form of more than
// kMaxJSONTypeFormTypes types gives "exceeded max of %d types in type
// description". An object type read this way always has an optional-attribute
// set, possibly empty.
zestor::Result<Type> ParseJSONType(std::string_view data);

// The reader in record form: UnmarshalJSON fills `type` from a JSON type form.
struct jsonType {
  Type type;
  zestor::Error UnmarshalJSON(std::string_view data);
};

}  // namespace ovtypes
