// Float64Value: a framework 64-bit floating-point number, null (the zero
// value), unknown or known. A known value keeps the arbitrary-precision number
// it was built from; the 64-bit float is computed when asked for (see
// FloatValueBase).
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "framework/attr/value_state.h"
#include "framework/types/basetypes/float64_valuable.h"
#include "framework/types/basetypes/float_value_base.h"
#include "protocol/ovtypes/number.h"

namespace basetypes {

class Float64Value final : public FloatValueBase<Float64Value, double>,
                           public Float64Valuable,
                           public Float64ValuableWithSemanticEquals {
 public:
  // The null value.
  Float64Value() = default;

  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.Float64Value"; }
  std::pair<Float64Value, diag::Diagnostics> ToFloat64Value(
      const zestor::Context& ctx) const override;
  // True when both rounded 64-bit floats are equal; another class gives false
  // and a "Semantic Equality Check Error".
  std::pair<bool, diag::Diagnostics> Float64SemanticEquals(const zestor::Context& ctx,
                                                           const attr::Value& other) const override;

  // The held number rounded to the nearest 64-bit float; 0 when null or
  // unknown.
  double ValueFloat64() const { return Rounded(); }
  // None when null; 0 when unknown; otherwise the rounded number.
  std::optional<double> ValueFloat64Pointer() const { return RoundedPointer(); }

 private:
  friend Float64Value NewFloat64Unknown();
  friend Float64Value NewFloat64Value(double value);
  friend Float64Value NewFloat64ValueFromNumber(ovtypes::Number value);
  explicit Float64Value(attr::ValueState state) : FloatValueBase(state) {}
  explicit Float64Value(ovtypes::Number value) : FloatValueBase(std::move(value)) {}
};

Float64Value NewFloat64Null();
Float64Value NewFloat64Unknown();
// Precondition: `value` is not NaN (a programming error; stops the process).
Float64Value NewFloat64Value(double value);
// A known value keeping `value` itself, every digit included.
Float64Value NewFloat64ValueFromNumber(ovtypes::Number value);

}  // namespace basetypes
