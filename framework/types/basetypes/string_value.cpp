/*
 * Compares, renders and converts a text that is null, unknown or known. The state is looked at
 * first, and the text counts only when known; null is the default-constructed value, while the
 * factories at the end build the other two states.
 */
#include "framework/types/basetypes/string_value.h"

#include "common/text.h"
#include "framework/types/basetypes/string_type.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes {

bool StringValue::Equal(const attr::Value& other) const {
  const auto* theirs = dynamic_cast<const StringValue*>(&other);
  if (theirs == nullptr || theirs->state_ != state_) return false;
  // Two nulls or two unknowns are equal without a look at the text. A known empty text still
  // differs from null, because their states differ.
  return state_ != attr::ValueState::kKnown || theirs->value_ == value_;
}

std::string StringValue::String() const {
  if (IsNull()) return "<null>";
  if (IsUnknown()) return "<unknown>";
  return zestor::Quote(value_);
}

zestor::Result<ovtypes::Value> StringValue::ToOrvaneValue(const zestor::Context&) const {
  if (IsNull()) return ovtypes::NewValue(ovtypes::StringType(), nullptr);
  if (IsUnknown()) return ovtypes::NewValue(ovtypes::StringType(), ovtypes::UnknownValue);
  return ovtypes::NewValue(ovtypes::StringType(), value_);
}

attr::AnyType StringValue::Type(const zestor::Context&) const {
  return attr::AnyType::Stateless<StringType>();
}

std::pair<StringValue, diag::Diagnostics> StringValue::ToStringValue(const zestor::Context&) const {
  return {*this, {}};
}

std::optional<std::string> StringValue::ValueStringPointer() const {
  // Only null gives none; an unknown value gives an empty text.
  if (IsNull()) return std::nullopt;
  return value_;
}

StringValue NewStringNull() { return StringValue(); }
StringValue NewStringUnknown() { return StringValue(attr::ValueState::kUnknown, std::string()); }
StringValue NewStringValue(std::string value) {
  return StringValue(attr::ValueState::kKnown, std::move(value));
}

}  // namespace basetypes
