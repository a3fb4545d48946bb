/*
 * Builds Float32Values in each state and links them to Float32Type, while semantic equality goes
 * to the shared rounded comparison.
 */
#include "framework/types/basetypes/float32_value.h"

#include "framework/types/basetypes/float32_type.h"

namespace basetypes {

attr::AnyType Float32Value::Type(const zestor::Context&) const {
  return attr::AnyType::Stateless<Float32Type>();
}

std::pair<Float32Value, diag::Diagnostics> Float32Value::ToFloat32Value(
    const zestor::Context&) const {
  return {*this, {}};
}

std::pair<bool, diag::Diagnostics> Float32Value::Float32SemanticEquals(
    const zestor::Context&, const attr::Value& other) const {
  return RoundedEquals(other);
}

Float32Value NewFloat32Null() { return Float32Value(); }
Float32Value NewFloat32Unknown() { return Float32Value(attr::ValueState::kUnknown); }
Float32Value NewFloat32Value(float value) {
  // Widening a float to double is exact, so the value held for 0.1f is about 0.10000000149, not
  // 0.1.
  return Float32Value(ovtypes::Number::FromDouble(static_cast<double>(value)));
}
Float32Value NewFloat32ValueFromNumber(ovtypes::Number value) {
  return Float32Value(std::move(value));
}

}  // namespace basetypes
