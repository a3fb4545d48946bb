// Arguments from the command line: each one a JSON text, encoded as the
// host encodes an argument, MessagePack against the parameter's type.
//
// Numbers keep their full precision (1e400, 9007199254740993): they are read
// from their literal text, never through a binary float. A dynamic parameter
// receives the value with the type its JSON implies: a string is a string, a
// number a number, true and false bools, an array a tuple of its elements'
// types, an object an object of its members' types, and null the null
// dynamic value.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "protocol/ovtypes/type.h"

namespace zestor::call {

// The type that a JSON text implies. Fails unless `json` is exactly one JSON
// value (blanks around it allowed).
zestor::Result<ovtypes::Type> TypeOfJSON(std::string_view json);

// The MessagePack bytes of `json` encoded against `parameter_type`.
zestor::Result<std::string> EncodeArgument(std::string_view json,
                                           const ovtypes::Type& parameter_type);

}  // namespace zestor::call
