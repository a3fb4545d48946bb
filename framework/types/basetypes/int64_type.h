// Int64Type: the framework type of Int64Value; its wire type is Number.
// ValueFromOrvane accepts integers that fit in a signed 64-bit integer.
#pragma once

#include <string>
#include <utility>

#include "framework/attr/type.h"
#include "framework/attr/xattr/type_with_validate.h"
#include "framework/types/basetypes/int64_valuable.h"
#include "framework/types/basetypes/int64_value.h"

namespace basetypes {

class Int64Type final : public attr::Type, public Int64Typable, public xattr::TypeWithValidate {
 public:
  // Takes no step: "cannot apply AttributePathStep %T to basetypes.Int64Type".
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep& step) const override;
  // Equal to any Int64Type.
  bool Equal(const attr::Type& other) const override;
  std::string String() const override { return "basetypes.Int64Type"; }
  ovtypes::Type OrvaneType(const zestor::Context& ctx) const override;
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override;
  attr::AnyValue ValueType(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.Int64Type"; }
  std::pair<attr::AnyValue, diag::Diagnostics> ValueFromInt64(
      const zestor::Context& ctx, const Int64Value& value) const override;

  // Number wire values only, within the range ValueFromOrvane accepts.
  diag::Diagnostics Validate(const zestor::Context& ctx, const ovtypes::Value& value,
                             const path::Path& path) const override;
};

}  // namespace basetypes
