/*
 * Implements a wrapper whose own state comes before that of the value it holds. Comparison,
 * rendering and conversion first settle null and unknown from the state and pass on to the
 * underlying value only when the wrapper is known. The factories at the end keep the two in step,
 * so a known wrapper is built only around a present value.
 */
#include "framework/types/basetypes/dynamic_value.h"

#include "framework/types/basetypes/dynamic_type.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes {

bool DynamicValue::Equal(const attr::Value& other) const {
  const auto* theirs = dynamic_cast<const DynamicValue*>(&other);
  if (theirs == nullptr || theirs->state_ != state_) return false;
  // Null and unknown wrappers hold nothing, so equal states are enough.
  if (state_ != attr::ValueState::kKnown) return true;
  if (!value_ || !theirs->value_) return false;
  return value_->Equal(*theirs->value_);
}

std::string DynamicValue::String() const {
  if (IsNull()) return "<null>";
  if (IsUnknown()) return "<unknown>";
  if (!value_) return "<unset>";
  return value_->String();
}

zestor::Result<ovtypes::Value> DynamicValue::ToOrvaneValue(const zestor::Context& ctx) const {
  if (IsNull()) return ovtypes::NewValue(ovtypes::DynamicPseudoType(), nullptr);
  if (IsUnknown()) return ovtypes::NewValue(ovtypes::DynamicPseudoType(), ovtypes::UnknownValue);
  if (!value_) {
    return zestor::Error::New(
        "invalid Dynamic state in ToOrvaneValue: DynamicValue is known but the underlying value "
        "is unset");
  }
  return value_->ToOrvaneValue(ctx);
}

attr::AnyType DynamicValue::Type(const zestor::Context&) const {
  return attr::AnyType::Stateless<DynamicType>();
}

std::pair<DynamicValue, diag::Diagnostics> DynamicValue::ToDynamicValue(
    const zestor::Context&) const {
  return {*this, {}};
}

// Checks for a held value first, so null and unknown wrappers answer false instead of
// dereferencing nothing.
bool DynamicValue::IsUnderlyingValueNull() const { return value_ && value_->IsNull(); }
bool DynamicValue::IsUnderlyingValueUnknown() const { return value_ && value_->IsUnknown(); }

DynamicValue NewDynamicNull() { return DynamicValue(); }
DynamicValue NewDynamicUnknown() {
  return DynamicValue(attr::AnyValue(), attr::ValueState::kUnknown);
}
DynamicValue NewDynamicValue(attr::AnyValue value) {
  // Keeps absent values out of the known state, where String and ToOrvaneValue would have nothing
  // to pass on to.
  if (!value) return NewDynamicNull();
  return DynamicValue(std::move(value), attr::ValueState::kKnown);
}

}  // namespace basetypes
