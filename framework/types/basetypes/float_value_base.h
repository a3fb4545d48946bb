// FloatValueBase: what Float32Value and Float64Value share. A value is null
// (the zero value), unknown or known; a known value keeps the
// arbitrary-precision number it was built from and rounds it to `Native`
// (float or double) only when asked. `Self` is the concrete value class, so
// that equality compares only values of the same class.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "common/text.h"
#include "framework/attr/value.h"
#include "framework/attr/value_state.h"
#include "framework/diag/diagnostics.h"
#include "protocol/ovtypes/number.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes {

template <typename Self, typename Native>
class FloatValueBase : public attr::Value {
  static_assert(std::is_same_v<Native, float> || std::is_same_v<Native, double>);

 public:
  // Same class and state and, when known, an exact comparison of the numbers.
  bool Equal(const attr::Value& other) const override {
    const FloatValueBase* theirs = dynamic_cast<const Self*>(&other);
    if (theirs == nullptr || theirs->state_ != state_) return false;
    if (state_ != attr::ValueState::kKnown) return true;
    if (!value_ || !theirs->value_) return !value_ && !theirs->value_;
    return value_->Compare(*theirs->value_) == 0;
  }
  bool IsNull() const override { return state_ == attr::ValueState::kNull; }
  bool IsUnknown() const override { return state_ == attr::ValueState::kUnknown; }
  // The rounded number as %f prints it (1.500000), "<null>" or "<unknown>".
  std::string String() const override {
    if (IsNull()) return "<null>";
    if (IsUnknown()) return "<unknown>";
    return zestor::Format("%f", static_cast<double>(Rounded()));
  }
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context&) const override {
    if (IsUnknown()) return ovtypes::NewValue(ovtypes::NumberType(), ovtypes::UnknownValue);
    if (IsNull() || !value_) return ovtypes::NewValue(ovtypes::NumberType(), nullptr);
    return ovtypes::NewValue(ovtypes::NumberType(), *value_);
  }

  // The held number itself; none when null or unknown.
  const std::optional<ovtypes::Number>& ValueBigFloat() const { return value_; }
  attr::ValueState state() const { return state_; }

 protected:
  FloatValueBase() = default;
  // A value without a number: null or unknown.
  explicit FloatValueBase(attr::ValueState state) : state_(state) {}
  // A known value.
  explicit FloatValueBase(ovtypes::Number value)
      : state_(attr::ValueState::kKnown), value_(std::move(value)) {}

  // The held number rounded to the nearest Native; 0 when null or unknown.
  Native Rounded() const {
    if (state_ != attr::ValueState::kKnown || !value_) return 0;
    if constexpr (std::is_same_v<Native, float>) {
      return value_->ToFloat().value;
    } else {
      return value_->ToDouble().value;
    }
  }
  // None when null; 0 when unknown; otherwise the rounded number.
  std::optional<Native> RoundedPointer() const {
    if (IsNull()) return std::nullopt;
    return Rounded();
  }
  // True when both rounded numbers are equal; another class gives false and a
  // "Semantic Equality Check Error".
  std::pair<bool, diag::Diagnostics> RoundedEquals(const attr::Value& other) const {
    const FloatValueBase* theirs = dynamic_cast<const Self*>(&other);
    if (theirs == nullptr) {
      diag::Diagnostics diags;
      diags.AddError("Semantic Equality Check Error",
                     "An unexpected value type was received while performing semantic equality "
                     "checks. Please report this to the provider developers.\n\n"
                     "Expected Value Type: " +
                         this->TypeName() + "\nGot Value Type: " + other.TypeName());
      return {false, diags};
    }
    return {Rounded() == theirs->Rounded(), {}};
  }

 private:
  attr::ValueState state_ = attr::ValueState::kNull;
  std::optional<ovtypes::Number> value_;
};

}  // namespace basetypes
