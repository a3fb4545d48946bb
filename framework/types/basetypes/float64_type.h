// Float64Type: the framework type of Float64Value; its wire type is Number.
// ValueFromOrvane accepts numbers whose nearest 64-bit float is finite and,
// for non-zero numbers, not zero; the value keeps the number itself.
#pragma once

#include <string>
#include <utility>

#include "framework/attr/xattr/type_with_validate.h"
#include "framework/types/basetypes/float64_valuable.h"
#include "framework/types/basetypes/float64_value.h"
#include "framework/types/basetypes/float_type_base.h"

namespace basetypes {

class Float64Type final : public FloatTypeBase<Float64Type>,
                          public Float64Typable,
                          public xattr::TypeWithValidate {
 public:
  std::string String() const override { return "basetypes.Float64Type"; }
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override;
  attr::AnyValue ValueType(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.Float64Type"; }
  std::pair<attr::AnyValue, diag::Diagnostics> ValueFromFloat64(
      const zestor::Context& ctx, const Float64Value& value) const override;

  // Number wire values only, within the range ValueFromOrvane accepts.
  diag::Diagnostics Validate(const zestor::Context& ctx, const ovtypes::Value& value,
                             const path::Path& path) const override;
};

}  // namespace basetypes
