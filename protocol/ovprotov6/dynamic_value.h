// DynamicValue: the protocol's carrier of one value, as MessagePack or JSON
// bytes, decoded against a type that both sides know.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "protocol/ovtypes/type.h"
#include "protocol/ovtypes/value.h"

namespace ovprotov6 {

// "DynamicValue had no JSON or msgpack data set". Shared, for Error::Is.
const zestor::Error& ErrUnknownDynamicValueType();

struct DynamicValue {
  // Each field is absent or present; present may be empty.
  std::optional<std::string> MsgPack;
  std::optional<std::string> JSON;

  // Decodes the JSON bytes when there are any (empty path, default options),
  // else the MessagePack bytes when there are any, else fails with
  // ErrUnknownDynamicValueType().
  zestor::Result<ovtypes::Value> Unmarshal(const ovtypes::Type& type) const;

  // Whether the value is null, from its first token alone: with JSON present,
  // true only for a JSON null; else with MsgPack present, true only for the
  // nil code (an extension code, an unknown value, is not null).
  zestor::Result<bool> IsNull() const;
};

}  // namespace ovprotov6
