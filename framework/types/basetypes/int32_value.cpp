/*
 * Holds a 32-bit integer beside its null, unknown or known state. Text and wire forms test the
 * state before using the payload, while the integer accessors rely on the payload being 0 unless
 * the value is known.
 */
#include "framework/types/basetypes/int32_value.h"

#include "framework/types/basetypes/int32_type.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes {

bool Int32Value::Equal(const attr::Value& other) const {
  const auto* theirs = dynamic_cast<const Int32Value*>(&other);
  if (theirs == nullptr || theirs->state_ != state_) return false;
  // The payload matters only when both are known; two nulls or two unknowns are equal.
  return state_ != attr::ValueState::kKnown || theirs->value_ == value_;
}

std::string Int32Value::String() const {
  if (IsNull()) return "<null>";
  if (IsUnknown()) return "<unknown>";
  return std::to_string(value_);
}

zestor::Result<ovtypes::Value> Int32Value::ToOrvaneValue(const zestor::Context&) const {
  if (IsNull()) return ovtypes::NewValue(ovtypes::NumberType(), nullptr);
  if (IsUnknown()) return ovtypes::NewValue(ovtypes::NumberType(), ovtypes::UnknownValue);
  return ovtypes::NewValue(ovtypes::NumberType(), value_);
}

attr::AnyType Int32Value::Type(const zestor::Context&) const {
  return attr::AnyType::Stateless<Int32Type>();
}

std::pair<Int32Value, diag::Diagnostics> Int32Value::ToInt32Value(const zestor::Context&) const {
  return {*this, {}};
}

std::optional<int32_t> Int32Value::ValueInt32Pointer() const {
  if (IsNull()) return std::nullopt;
  return value_;
}

Int32Value NewInt32Null() { return Int32Value(); }
// The payload must stay 0: ValueInt32 and ValueInt32Pointer return it for an unknown value without
// testing for that state.
Int32Value NewInt32Unknown() { return Int32Value(attr::ValueState::kUnknown, 0); }
Int32Value NewInt32Value(int32_t value) { return Int32Value(attr::ValueState::kKnown, value); }

}  // namespace basetypes
