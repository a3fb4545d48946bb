// BoolType: the framework type of BoolValue; its wire type is Bool.
#pragma once

#include <string>
#include <utility>

#include "framework/attr/type.h"
#include "framework/types/basetypes/bool_valuable.h"
#include "framework/types/basetypes/bool_value.h"

namespace basetypes {

class BoolType final : public attr::Type, public BoolTypable {
 public:
  // Takes no step: "cannot apply AttributePathStep %T to basetypes.BoolType".
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep& step) const override;
  // Equal to any BoolType.
  bool Equal(const attr::Type& other) const override;
  std::string String() const override { return "basetypes.BoolType"; }
  ovtypes::Type OrvaneType(const zestor::Context& ctx) const override;
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override;
  attr::AnyValue ValueType(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.BoolType"; }
  std::pair<attr::AnyValue, diag::Diagnostics> ValueFromBool(const zestor::Context& ctx,
                                                             const BoolValue& value) const override;
};

}  // namespace basetypes
