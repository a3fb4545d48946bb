// Int64Value: a framework signed 64-bit integer, null (the zero value),
// unknown or known.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "framework/attr/value.h"
#include "framework/attr/value_state.h"
#include "framework/types/basetypes/int64_valuable.h"

namespace basetypes {

class Int64Value final : public attr::Value, public Int64Valuable {
 public:
  // The null value.
  Int64Value() = default;

  bool Equal(const attr::Value& other) const override;
  bool IsNull() const override { return state_ == attr::ValueState::kNull; }
  bool IsUnknown() const override { return state_ == attr::ValueState::kUnknown; }
  // The decimal integer, "<null>" or "<unknown>".
  std::string String() const override;
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context& ctx) const override;
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.Int64Value"; }
  std::pair<Int64Value, diag::Diagnostics> ToInt64Value(const zestor::Context& ctx) const override;

  // 0 when null or unknown.
  int64_t ValueInt64() const { return value_; }
  // None when null; otherwise the payload (0 when unknown).
  std::optional<int64_t> ValueInt64Pointer() const;

  attr::ValueState state() const { return state_; }

 private:
  friend Int64Value NewInt64Unknown();
  friend Int64Value NewInt64Value(int64_t value);
  Int64Value(attr::ValueState state, int64_t value) : state_(state), value_(value) {}

  attr::ValueState state_ = attr::ValueState::kNull;
  int64_t value_ = 0;
};

Int64Value NewInt64Null();
Int64Value NewInt64Unknown();
Int64Value NewInt64Value(int64_t value);

}  // namespace basetypes
