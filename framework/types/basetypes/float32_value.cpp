/*
 * Keeps a number at full precision beside a null, unknown or known state and rounds it to 32 bits
 * on reading. Equal and ToOrvaneValue work on the held number, while String, Float32SemanticEquals
 * and ValueFloat32Pointer go through ValueFloat32 and so see the rounded float. The state decides
 * whether the number counts.
 */
#include "framework/types/basetypes/float32_value.h"

#include "common/text.h"
#include "framework/types/basetypes/float32_type.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes {

bool Float32Value::Equal(const attr::Value& other) const {
  const auto* theirs = dynamic_cast<const Float32Value*>(&other);
  if (theirs == nullptr || theirs->state_ != state_) return false;
  // Null equals null and unknown equals unknown; numbers are compared only when both sides are
  // known.
  if (state_ != attr::ValueState::kKnown) return true;
  if (!value_ || !theirs->value_) return !value_ && !theirs->value_;
  return value_->Compare(*theirs->value_) == 0;
}

std::string Float32Value::String() const {
  if (IsNull()) return "<null>";
  if (IsUnknown()) return "<unknown>";
  return zestor::Format("%f", static_cast<double>(ValueFloat32()));
}

zestor::Result<ovtypes::Value> Float32Value::ToOrvaneValue(const zestor::Context&) const {
  if (IsUnknown()) return ovtypes::NewValue(ovtypes::NumberType(), ovtypes::UnknownValue);
  // The value_ test also guards the dereference below: a known value without a number goes out as
  // null.
  if (IsNull() || !value_) return ovtypes::NewValue(ovtypes::NumberType(), nullptr);
  return ovtypes::NewValue(ovtypes::NumberType(), *value_);
}

attr::AnyType Float32Value::Type(const zestor::Context&) const {
  return attr::AnyType::Stateless<Float32Type>();
}

std::pair<Float32Value, diag::Diagnostics> Float32Value::ToFloat32Value(
    const zestor::Context&) const {
  return {*this, {}};
}

std::pair<bool, diag::Diagnostics> Float32Value::Float32SemanticEquals(
    const zestor::Context&, const attr::Value& other) const {
  const auto* theirs = dynamic_cast<const Float32Value*>(&other);
  if (theirs == nullptr) {
    diag::Diagnostics diags;
    diags.AddError("Semantic Equality Check Error",
                   "An unexpected value type was received while performing semantic equality "
                   "checks. Please report this to the provider developers.\n\n"
                   "Expected Value Type: " +
                       TypeName() + "\nGot Value Type: " + other.TypeName());
    return {false, diags};
  }
  // Rounding first makes this looser than Equal: a held decimal 0.1 and NewFloat32Value(0.1f),
  // which holds about 0.10000000149, differ in Equal but match here.
  return {ValueFloat32() == theirs->ValueFloat32(), {}};
}

float Float32Value::ValueFloat32() const {
  if (state_ != attr::ValueState::kKnown || !value_) return 0;
  return value_->ToFloat().value;
}

std::optional<float> Float32Value::ValueFloat32Pointer() const {
  if (IsNull()) return std::nullopt;
  return ValueFloat32();
}

Float32Value NewFloat32Null() { return Float32Value(); }
Float32Value NewFloat32Unknown() { return Float32Value(attr::ValueState::kUnknown, std::nullopt); }
// Widening a float to double is exact, so the number holds precisely the float that was passed in.
Float32Value NewFloat32Value(float value) {
  return Float32Value(attr::ValueState::kKnown,
                      ovtypes::Number::FromDouble(static_cast<double>(value)));
}
Float32Value NewFloat32ValueFromNumber(ovtypes::Number value) {
  return Float32Value(attr::ValueState::kKnown, std::move(value));
}

}  // namespace basetypes
