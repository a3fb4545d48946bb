// StringType: the framework type of StringValue; its wire type is String.
#pragma once

#include <string>
#include <utility>

#include "framework/attr/type.h"
#include "framework/types/basetypes/string_valuable.h"
#include "framework/types/basetypes/string_value.h"

namespace basetypes {

class StringType final : public attr::Type, public StringTypable {
 public:
  // Takes no step: "cannot apply AttributePathStep %T to basetypes.StringType".
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep& step) const override;
  // Equal to any StringType.
  bool Equal(const attr::Type& other) const override;
  std::string String() const override { return "basetypes.StringType"; }
  ovtypes::Type OrvaneType(const zestor::Context& ctx) const override;
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override;
  attr::AnyValue ValueType(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.StringType"; }
  std::pair<attr::AnyValue, diag::Diagnostics> ValueFromString(
      const zestor::Context& ctx, const StringValue& value) const override;
};

}  // namespace basetypes
