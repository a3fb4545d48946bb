// attr::Type: the contract of every framework type class. A framework type
// names its wire type, turns wire values into its value class and follows
// attribute path steps to its element types. Types are immutable.
#pragma once

#include <string>

#include "common/context.h"
#include "common/result.h"
#include "framework/attr/any_type.h"
#include "framework/attr/any_value.h"
#include "protocol/ovtypes/attribute_path_step.h"
#include "protocol/ovtypes/type.h"
#include "protocol/ovtypes/value.h"

namespace attr {

class Type {
 public:
  virtual ~Type() = default;

  // The type one step further in (the element or attribute type), or an
  // error naming the step that does not fit.
  virtual zestor::Result<AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep& step) const = 0;
  virtual bool Equal(const Type& other) const = 0;
  // "basetypes.StringType", "types.ListType[basetypes.StringType]", ...
  virtual std::string String() const = 0;
  virtual ovtypes::Type OrvaneType(const zestor::Context& ctx) const = 0;
  // The value of this type's value class for `value`; errors are plain
  // conversion errors for outside input (never a process stop).
  virtual zestor::Result<AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                   const ovtypes::Value& value) const = 0;
  // The null value of this type's value class.
  virtual AnyValue ValueType(const zestor::Context& ctx) const = 0;

  // The class name as %T prints it: "basetypes.Int64Type".
  virtual std::string TypeName() const = 0;
};

}  // namespace attr

// Type::ValueFromOrvane returns an AnyValue, whose users need the Value contract.
#include "framework/attr/value.h"
