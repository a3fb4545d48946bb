/*
 * Holds a 64-bit integer beside its null, unknown or known state. Equal, String and ToOrvaneValue
 * look at the state before the payload, so the integer reaches text, wire value or comparison only
 * when known.
 */
#include "framework/types/basetypes/int64_value.h"

#include "framework/types/basetypes/int64_type.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes {

bool Int64Value::Equal(const attr::Value& other) const {
  const auto* theirs = dynamic_cast<const Int64Value*>(&other);
  if (theirs == nullptr || theirs->state_ != state_) return false;
  // Once the states match, null and unknown values are equal whatever their payload.
  return state_ != attr::ValueState::kKnown || theirs->value_ == value_;
}

std::string Int64Value::String() const {
  if (IsNull()) return "<null>";
  if (IsUnknown()) return "<unknown>";
  return std::to_string(value_);
}

zestor::Result<ovtypes::Value> Int64Value::ToOrvaneValue(const zestor::Context&) const {
  if (IsNull()) return ovtypes::NewValue(ovtypes::NumberType(), nullptr);
  if (IsUnknown()) return ovtypes::NewValue(ovtypes::NumberType(), ovtypes::UnknownValue);
  return ovtypes::NewValue(ovtypes::NumberType(), value_);
}

attr::AnyType Int64Value::Type(const zestor::Context&) const {
  return attr::AnyType::Stateless<Int64Type>();
}

std::pair<Int64Value, diag::Diagnostics> Int64Value::ToInt64Value(const zestor::Context&) const {
  return {*this, {}};
}

std::optional<int64_t> Int64Value::ValueInt64Pointer() const {
  if (IsNull()) return std::nullopt;
  // An unknown value also arrives here and gives its payload, not nullopt.
  return value_;
}

Int64Value NewInt64Null() { return Int64Value(); }
// The 0 given here is what ValueInt64Pointer returns for an unknown value, so changing it would
// change that result.
Int64Value NewInt64Unknown() { return Int64Value(attr::ValueState::kUnknown, 0); }
Int64Value NewInt64Value(int64_t value) { return Int64Value(attr::ValueState::kKnown, value); }

}  // namespace basetypes
