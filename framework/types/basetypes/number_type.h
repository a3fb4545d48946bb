// NumberType: the framework type of NumberValue; its wire type is Number.
// ValueFromOrvane keeps the wire number as it is.
#pragma once

#include <string>
#include <utility>

#include "framework/attr/type.h"
#include "framework/types/basetypes/number_valuable.h"
#include "framework/types/basetypes/number_value.h"

namespace basetypes {

class NumberType final : public attr::Type, public NumberTypable {
 public:
  // Takes no step: "cannot apply AttributePathStep %T to basetypes.NumberType".
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep& step) const override;
  // Equal to any NumberType.
  bool Equal(const attr::Type& other) const override;
  std::string String() const override { return "basetypes.NumberType"; }
  ovtypes::Type OrvaneType(const zestor::Context& ctx) const override;
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override;
  attr::AnyValue ValueType(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.NumberType"; }
  std::pair<attr::AnyValue, diag::Diagnostics> ValueFromNumber(
      const zestor::Context& ctx, const NumberValue& value) const override;
};

}  // namespace basetypes
