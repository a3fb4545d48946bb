// DynamicValue: a framework value whose type is known only at run time. A
// known DynamicValue holds an underlying value (which may itself be null or
// unknown); null (the zero value) and unknown hold none.
#pragma once

#include <string>
#include <utility>

#include "framework/attr/value.h"
#include "framework/attr/value_state.h"
#include "framework/types/basetypes/dynamic_valuable.h"

namespace basetypes {

class DynamicValue final : public attr::Value, public DynamicValuable {
 public:
  // The null value.
  DynamicValue() = default;

  // Same state and, when known, both hold underlying values that are equal.
  bool Equal(const attr::Value& other) const override;
  bool IsNull() const override { return state_ == attr::ValueState::kNull; }
  bool IsUnknown() const override { return state_ == attr::ValueState::kUnknown; }
  // The underlying value's rendering; "<unset>" when known without one.
  std::string String() const override;
  // The underlying value's wire value; null / unknown DynamicPseudoType.
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context& ctx) const override;
  // Always DynamicType, whatever the underlying value.
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.DynamicValue"; }
  std::pair<DynamicValue, diag::Diagnostics> ToDynamicValue(
      const zestor::Context& ctx) const override;

  // The held value, or absent.
  const attr::AnyValue& UnderlyingValue() const { return value_; }
  // True only when an underlying value is held and it is null / unknown.
  bool IsUnderlyingValueNull() const;
  bool IsUnderlyingValueUnknown() const;

  attr::ValueState state() const { return state_; }

 private:
  friend DynamicValue NewDynamicUnknown();
  friend DynamicValue NewDynamicValue(attr::AnyValue value);
  DynamicValue(attr::AnyValue value, attr::ValueState state)
      : value_(std::move(value)), state_(state) {}

  attr::AnyValue value_;
  attr::ValueState state_ = attr::ValueState::kNull;
};

DynamicValue NewDynamicNull();
DynamicValue NewDynamicUnknown();
// A known value holding `value`; the null value when `value` is absent.
DynamicValue NewDynamicValue(attr::AnyValue value);

}  // namespace basetypes
