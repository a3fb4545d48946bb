// BoolValue: a framework boolean, null (the zero value), unknown or known.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "framework/attr/value.h"
#include "framework/attr/value_state.h"
#include "framework/types/basetypes/bool_valuable.h"

namespace basetypes {

class BoolValue final : public attr::Value, public BoolValuable {
 public:
  // The null value.
  BoolValue() = default;

  bool Equal(const attr::Value& other) const override;
  bool IsNull() const override { return state_ == attr::ValueState::kNull; }
  bool IsUnknown() const override { return state_ == attr::ValueState::kUnknown; }
  // "true", "false", "<null>" or "<unknown>".
  std::string String() const override;
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context& ctx) const override;
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.BoolValue"; }
  std::pair<BoolValue, diag::Diagnostics> ToBoolValue(const zestor::Context& ctx) const override;

  // False when null or unknown.
  bool ValueBool() const { return value_; }
  // None when null; otherwise the payload (false when unknown).
  std::optional<bool> ValueBoolPointer() const;

  attr::ValueState state() const { return state_; }

 private:
  friend BoolValue NewBoolUnknown();
  friend BoolValue NewBoolValue(bool value);
  BoolValue(attr::ValueState state, bool value) : state_(state), value_(value) {}

  attr::ValueState state_ = attr::ValueState::kNull;
  bool value_ = false;
};

BoolValue NewBoolNull();
BoolValue NewBoolUnknown();
BoolValue NewBoolValue(bool value);

}  // namespace basetypes
