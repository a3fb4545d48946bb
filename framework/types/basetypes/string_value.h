// StringValue: a framework text, null (the zero value), unknown or known.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "framework/attr/value.h"
#include "framework/attr/value_state.h"
#include "framework/types/basetypes/string_valuable.h"

namespace basetypes {

class StringValue final : public attr::Value, public StringValuable {
 public:
  // The null value.
  StringValue() = default;

  bool Equal(const attr::Value& other) const override;
  bool IsNull() const override { return state_ == attr::ValueState::kNull; }
  bool IsUnknown() const override { return state_ == attr::ValueState::kUnknown; }
  // The text quoted with escapes ("\"a\\\"b\""), "<null>" or "<unknown>".
  std::string String() const override;
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context& ctx) const override;
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.StringValue"; }
  std::pair<StringValue, diag::Diagnostics> ToStringValue(
      const zestor::Context& ctx) const override;

  // Empty when null or unknown.
  const std::string& ValueString() const { return value_; }
  // None when null; otherwise a copy of the payload.
  std::optional<std::string> ValueStringPointer() const;

  attr::ValueState state() const { return state_; }

 private:
  friend StringValue NewStringUnknown();
  friend StringValue NewStringValue(std::string value);
  StringValue(attr::ValueState state, std::string value)
      : state_(state), value_(std::move(value)) {}

  attr::ValueState state_ = attr::ValueState::kNull;
  std::string value_;
};

StringValue NewStringNull();
StringValue NewStringUnknown();
StringValue NewStringValue(std::string value);

}  // namespace basetypes
