// Int32Type: the framework type of Int32Value; its wire type is Number.
// ValueFromOrvane accepts integers from -2147483648 to 2147483647.
#pragma once

#include <string>
#include <utility>

#include "framework/attr/type.h"
#include "framework/types/basetypes/int32_valuable.h"
#include "framework/types/basetypes/int32_value.h"

namespace basetypes {

class Int32Type final : public attr::Type, public Int32Typable {
 public:
  // Takes no step: "cannot apply AttributePathStep %T to basetypes.Int32Type".
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep& step) const override;
  // Equal to any Int32Type.
  bool Equal(const attr::Type& other) const override;
  std::string String() const override { return "basetypes.Int32Type"; }
  ovtypes::Type OrvaneType(const zestor::Context& ctx) const override;
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override;
  attr::AnyValue ValueType(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.Int32Type"; }
  std::pair<attr::AnyValue, diag::Diagnostics> ValueFromInt32(
      const zestor::Context& ctx, const Int32Value& value) const override;
};

}  // namespace basetypes
