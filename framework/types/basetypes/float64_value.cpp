/*
 * Pairs an arbitrary-precision number with a null, unknown or known state and gives two views of
 * it. Equal and ToOrvaneValue use the number with all its digits; String, Float64SemanticEquals
 * and ValueFloat64Pointer use the double that ValueFloat64 computes on each call.
 */
#include "framework/types/basetypes/float64_value.h"

#include "common/text.h"
#include "framework/types/basetypes/float64_type.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes {

bool Float64Value::Equal(const attr::Value& other) const {
  const auto* theirs = dynamic_cast<const Float64Value*>(&other);
  if (theirs == nullptr || theirs->state_ != state_) return false;
  if (state_ != attr::ValueState::kKnown) return true;
  // Both sides are known here; unless both hold a number the answer is settled on this line, which
  // keeps the dereferences below valid.
  if (!value_ || !theirs->value_) return !value_ && !theirs->value_;
  return value_->Compare(*theirs->value_) == 0;
}

std::string Float64Value::String() const {
  if (IsNull()) return "<null>";
  if (IsUnknown()) return "<unknown>";
  // %f prints six decimals, so 0.0000001 shows as 0.000000 and the text may not give the number
  // back.
  return zestor::Format("%f", static_cast<double>(ValueFloat64()));
}

zestor::Result<ovtypes::Value> Float64Value::ToOrvaneValue(const zestor::Context&) const {
  if (IsUnknown()) return ovtypes::NewValue(ovtypes::NumberType(), ovtypes::UnknownValue);
  if (IsNull() || !value_) return ovtypes::NewValue(ovtypes::NumberType(), nullptr);
  return ovtypes::NewValue(ovtypes::NumberType(), *value_);
}

attr::AnyType Float64Value::Type(const zestor::Context&) const {
  return attr::AnyType::Stateless<Float64Type>();
}

std::pair<Float64Value, diag::Diagnostics> Float64Value::ToFloat64Value(
    const zestor::Context&) const {
  return {*this, {}};
}

std::pair<bool, diag::Diagnostics> Float64Value::Float64SemanticEquals(
    const zestor::Context&, const attr::Value& other) const {
  const auto* theirs = dynamic_cast<const Float64Value*>(&other);
  if (theirs == nullptr) {
    diag::Diagnostics diags;
    diags.AddError("Semantic Equality Check Error",
                   "An unexpected value type was received while performing semantic equality "
                   "checks. Please report this to the provider developers.\n\n"
                   "Expected Value Type: " +
                       TypeName() + "\nGot Value Type: " + other.TypeName());
    return {false, diags};
  }
  // A held decimal 0.1 and NewFloat64Value(0.1), which holds the nearest double, differ in Equal
  // but round to the same double here.
  return {ValueFloat64() == theirs->ValueFloat64(), {}};
}

double Float64Value::ValueFloat64() const {
  // Null and unknown both read as 0; a caller that must tell them from a real zero checks the
  // state.
  if (state_ != attr::ValueState::kKnown || !value_) return 0;
  return value_->ToDouble().value;
}

std::optional<double> Float64Value::ValueFloat64Pointer() const {
  if (IsNull()) return std::nullopt;
  return ValueFloat64();
}

Float64Value NewFloat64Null() { return Float64Value(); }
Float64Value NewFloat64Unknown() { return Float64Value(attr::ValueState::kUnknown, std::nullopt); }
Float64Value NewFloat64Value(double value) {
  return Float64Value(attr::ValueState::kKnown,
                      ovtypes::Number::FromDouble(static_cast<double>(value)));
}
// Stores the number as given; Float64Type::ValueFromOrvane runs its range check before calling
// this.
Float64Value NewFloat64ValueFromNumber(ovtypes::Number value) {
  return Float64Value(attr::ValueState::kKnown, std::move(value));
}

}  // namespace basetypes
