// NumberValue: a framework arbitrary-precision number, null (the zero value),
// unknown or known.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "framework/attr/value.h"
#include "framework/attr/value_state.h"
#include "framework/types/basetypes/number_valuable.h"
#include "protocol/ovtypes/number.h"

namespace basetypes {

class NumberValue final : public attr::Value, public NumberValuable {
 public:
  // The null value.
  NumberValue() = default;

  // Numbers compare exactly (precision plays no part).
  bool Equal(const attr::Value& other) const override;
  bool IsNull() const override { return state_ == attr::ValueState::kNull; }
  bool IsUnknown() const override { return state_ == attr::ValueState::kUnknown; }
  // "%.10g" style (1.5, 100, 1e+20), "<null>" or "<unknown>".
  std::string String() const override;
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context& ctx) const override;
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.NumberValue"; }
  std::pair<NumberValue, diag::Diagnostics> ToNumberValue(
      const zestor::Context& ctx) const override;

  // The held number itself (Number copies share one immutable value); none
  // when null or unknown.
  const std::optional<ovtypes::Number>& ValueBigFloat() const { return value_; }

  attr::ValueState state() const { return state_; }

 private:
  friend NumberValue NewNumberUnknown();
  friend NumberValue NewNumberValue(ovtypes::Number value);
  NumberValue(attr::ValueState state, std::optional<ovtypes::Number> value)
      : state_(state), value_(std::move(value)) {}

  attr::ValueState state_ = attr::ValueState::kNull;
  std::optional<ovtypes::Number> value_;
};

NumberValue NewNumberNull();
NumberValue NewNumberUnknown();
NumberValue NewNumberValue(ovtypes::Number value);

}  // namespace basetypes
