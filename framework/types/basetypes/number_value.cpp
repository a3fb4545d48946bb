/*
 * Compares, prints and converts a number that is null, unknown or known. The state is looked at
 * before the number, because only a known value can hold one. A known value without a number is
 * handled too: it prints and converts as null.
 */
#include "framework/types/basetypes/number_value.h"

#include "framework/types/basetypes/number_type.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes {

// Numbers are compared only when both states are known; two nulls or two unknowns are equal at
// once.
bool NumberValue::Equal(const attr::Value& other) const {
  const auto* theirs = dynamic_cast<const NumberValue*>(&other);
  if (theirs == nullptr || theirs->state_ != state_) return false;
  if (state_ != attr::ValueState::kKnown) return true;
  // A known value without a number equals only another such value, and neither optional is
  // dereferenced when empty.
  if (!value_ || !theirs->value_) return !value_ && !theirs->value_;
  return value_->Compare(*theirs->value_) == 0;
}

std::string NumberValue::String() const {
  if (IsNull()) return "<null>";
  if (IsUnknown()) return "<unknown>";
  if (!value_) return "<null>";
  return value_->GeneralText();
}

zestor::Result<ovtypes::Value> NumberValue::ToOrvaneValue(const zestor::Context&) const {
  if (IsUnknown()) return ovtypes::NewValue(ovtypes::NumberType(), ovtypes::UnknownValue);
  // A known value without a number converts to null, like the null value.
  if (IsNull() || !value_) return ovtypes::NewValue(ovtypes::NumberType(), nullptr);
  return ovtypes::NewValue(ovtypes::NumberType(), *value_);
}

attr::AnyType NumberValue::Type(const zestor::Context&) const {
  return attr::AnyType::Stateless<NumberType>();
}

std::pair<NumberValue, diag::Diagnostics> NumberValue::ToNumberValue(const zestor::Context&) const {
  return {*this, {}};
}

NumberValue NewNumberNull() { return NumberValue(); }
NumberValue NewNumberUnknown() { return NumberValue(attr::ValueState::kUnknown, std::nullopt); }
// Takes the number by value and moves it in, so no range or precision check applies here.
NumberValue NewNumberValue(ovtypes::Number value) {
  return NumberValue(attr::ValueState::kKnown, std::move(value));
}

}  // namespace basetypes
