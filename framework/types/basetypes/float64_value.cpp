/*
 * Builds Float64Values in each state and links them to Float64Type, while semantic equality goes
 * to the shared rounded comparison.
 */
#include "framework/types/basetypes/float64_value.h"

#include "framework/types/basetypes/float64_type.h"

namespace basetypes {

attr::AnyType Float64Value::Type(const zestor::Context&) const {
  return attr::AnyType::Stateless<Float64Type>();
}

std::pair<Float64Value, diag::Diagnostics> Float64Value::ToFloat64Value(
    const zestor::Context&) const {
  return {*this, {}};
}

std::pair<bool, diag::Diagnostics> Float64Value::Float64SemanticEquals(
    const zestor::Context&, const attr::Value& other) const {
  return RoundedEquals(other);
}

Float64Value NewFloat64Null() { return Float64Value(); }
Float64Value NewFloat64Unknown() { return Float64Value(attr::ValueState::kUnknown); }
Float64Value NewFloat64Value(double value) {
  return Float64Value(ovtypes::Number::FromDouble(static_cast<double>(value)));
}
Float64Value NewFloat64ValueFromNumber(ovtypes::Number value) {
  // Digits beyond double precision are kept, so two values can differ here yet be semantically
  // equal once rounded.
  return Float64Value(std::move(value));
}

}  // namespace basetypes
