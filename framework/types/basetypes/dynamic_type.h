// DynamicType: the framework type of DynamicValue; its wire type is DynamicPseudoType.
// ValueFromOrvane maps the wire value's own type to a framework type (numbers
// always to NumberType) and wraps the converted value in a known DynamicValue.
#pragma once

#include <string>
#include <utility>

#include "framework/attr/type.h"
#include "framework/types/basetypes/dynamic_valuable.h"
#include "framework/types/basetypes/dynamic_value.h"

namespace basetypes {

class DynamicType final : public attr::Type, public DynamicTypable {
 public:
  // Takes no step: "cannot apply AttributePathStep %T to basetypes.DynamicType".
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep& step) const override;
  // Equal to any DynamicType.
  bool Equal(const attr::Type& other) const override;
  std::string String() const override { return "basetypes.DynamicType"; }
  ovtypes::Type OrvaneType(const zestor::Context& ctx) const override;
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override;
  attr::AnyValue ValueType(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.DynamicType"; }
  std::pair<attr::AnyValue, diag::Diagnostics> ValueFromDynamic(
      const zestor::Context& ctx, const DynamicValue& value) const override;
};

}  // namespace basetypes
