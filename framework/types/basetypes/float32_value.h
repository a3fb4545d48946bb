// Float32Value: a framework 32-bit floating-point number, null (the zero
// value), unknown or known. A known value keeps the arbitrary-precision number
// it was built from; the 32-bit float is computed when asked for (see
// FloatValueBase).
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "framework/attr/value_state.h"
#include "framework/types/basetypes/float32_valuable.h"
#include "framework/types/basetypes/float_value_base.h"
#include "protocol/ovtypes/number.h"

namespace basetypes {

class Float32Value final : public FloatValueBase<Float32Value, float>,
                           public Float32Valuable,
                           public Float32ValuableWithSemanticEquals {
 public:
  // The null value.
  Float32Value() = default;

  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.Float32Value"; }
  std::pair<Float32Value, diag::Diagnostics> ToFloat32Value(
      const zestor::Context& ctx) const override;
  // True when both rounded 32-bit floats are equal; another class gives false
  // and a "Semantic Equality Check Error".
  std::pair<bool, diag::Diagnostics> Float32SemanticEquals(const zestor::Context& ctx,
                                                           const attr::Value& other) const override;

  // The held number rounded to the nearest 32-bit float; 0 when null or
  // unknown.
  float ValueFloat32() const { return Rounded(); }
  // None when null; 0 when unknown; otherwise the rounded number.
  std::optional<float> ValueFloat32Pointer() const { return RoundedPointer(); }

 private:
  friend Float32Value NewFloat32Unknown();
  friend Float32Value NewFloat32Value(float value);
  friend Float32Value NewFloat32ValueFromNumber(ovtypes::Number value);
  explicit Float32Value(attr::ValueState state) : FloatValueBase(state) {}
  explicit Float32Value(ovtypes::Number value) : FloatValueBase(std::move(value)) {}
};

Float32Value NewFloat32Null();
Float32Value NewFloat32Unknown();
// Precondition: `value` is not NaN (a programming error; stops the process).
Float32Value NewFloat32Value(float value);
// A known value keeping `value` itself, every digit included.
Float32Value NewFloat32ValueFromNumber(ovtypes::Number value);

}  // namespace basetypes
