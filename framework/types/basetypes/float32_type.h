// Float32Type: the framework type of Float32Value; its wire type is Number.
// ValueFromOrvane accepts numbers whose nearest 32-bit float is finite and,
// for non-zero numbers, not zero; the value keeps the number itself.
#pragma once

#include <string>
#include <utility>

#include "framework/types/basetypes/float32_valuable.h"
#include "framework/types/basetypes/float32_value.h"
#include "framework/types/basetypes/float_type_base.h"

namespace basetypes {

class Float32Type final : public FloatTypeBase<Float32Type>, public Float32Typable {
 public:
  std::string String() const override { return "basetypes.Float32Type"; }
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override;
  attr::AnyValue ValueType(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.Float32Type"; }
  std::pair<attr::AnyValue, diag::Diagnostics> ValueFromFloat32(
      const zestor::Context& ctx, const Float32Value& value) const override;
};

}  // namespace basetypes
