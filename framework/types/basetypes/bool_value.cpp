/*
 * Compares, prints and encodes a boolean that may be null or unknown. The state decides first, and
 * the payload matters once the value is known. The factories at the end are the way to get an
 * unknown or known value, as that constructor is private.
 */
#include "framework/types/basetypes/bool_value.h"

#include "framework/types/basetypes/bool_type.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes {

bool BoolValue::Equal(const attr::Value& other) const {
  const auto* theirs = dynamic_cast<const BoolValue*>(&other);
  if (theirs == nullptr || theirs->state_ != state_) return false;
  // Two nulls, or two unknowns, are equal by state alone.
  return state_ != attr::ValueState::kKnown || theirs->value_ == value_;
}

std::string BoolValue::String() const {
  if (IsNull()) return "<null>";
  if (IsUnknown()) return "<unknown>";
  return value_ ? "true" : "false";
}

zestor::Result<ovtypes::Value> BoolValue::ToOrvaneValue(const zestor::Context&) const {
  // Null and unknown are encoded with the Bool type, so the wire value keeps its type without a
  // payload.
  if (IsNull()) return ovtypes::NewValue(ovtypes::BoolType(), nullptr);
  if (IsUnknown()) return ovtypes::NewValue(ovtypes::BoolType(), ovtypes::UnknownValue);
  return ovtypes::NewValue(ovtypes::BoolType(), value_);
}

attr::AnyType BoolValue::Type(const zestor::Context&) const {
  return attr::AnyType::Stateless<BoolType>();
}

std::pair<BoolValue, diag::Diagnostics> BoolValue::ToBoolValue(const zestor::Context&) const {
  return {*this, {}};
}

std::optional<bool> BoolValue::ValueBoolPointer() const {
  if (IsNull()) return std::nullopt;
  return value_;
}

BoolValue NewBoolNull() { return BoolValue(); }
BoolValue NewBoolUnknown() { return BoolValue(attr::ValueState::kUnknown, false); }
BoolValue NewBoolValue(bool value) { return BoolValue(attr::ValueState::kKnown, value); }

}  // namespace basetypes
