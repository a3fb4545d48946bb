// attr::Value: the contract of every framework value class. A framework value
// is null, unknown or known, knows its framework type, converts to a wire
// value, renders itself as text and compares itself with another value.
// Values are immutable; concrete classes are regular C++ value types.
#pragma once

#include <string>

#include "common/context.h"
#include "common/result.h"
#include "framework/attr/any_type.h"
#include "framework/attr/any_value.h"
#include "protocol/ovtypes/value.h"

namespace attr {

class Value {
 public:
  virtual ~Value() = default;

  // Same class, same state and, when known, an equal payload.
  virtual bool Equal(const Value& other) const = 0;
  virtual bool IsNull() const = 0;
  virtual bool IsUnknown() const = 0;
  // "<null>", "<unknown>" or the known value's rendering.
  virtual std::string String() const = 0;
  // The wire value of this value's wire type.
  virtual zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context& ctx) const = 0;
  // The value's framework type.
  virtual AnyType Type(const zestor::Context& ctx) const = 0;

  // The class name as %T prints it: "basetypes.StringValue".
  virtual std::string TypeName() const = 0;
};

}  // namespace attr

// Value::Type returns an AnyType, whose users need the Type contract.
#include "framework/attr/type.h"
