// Int32Value: a framework signed 32-bit integer, null (the zero value),
// unknown or known.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "framework/attr/value.h"
#include "framework/attr/value_state.h"
#include "framework/types/basetypes/int32_valuable.h"

namespace basetypes {

class Int32Value final : public attr::Value, public Int32Valuable {
 public:
  // The null value.
  Int32Value() = default;

  bool Equal(const attr::Value& other) const override;
  bool IsNull() const override { return state_ == attr::ValueState::kNull; }
  bool IsUnknown() const override { return state_ == attr::ValueState::kUnknown; }
  // The decimal integer, "<null>" or "<unknown>".
  std::string String() const override;
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context& ctx) const override;
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.Int32Value"; }
  std::pair<Int32Value, diag::Diagnostics> ToInt32Value(const zestor::Context& ctx) const override;

  // 0 when null or unknown.
  int32_t ValueInt32() const { return value_; }
  // None when null; otherwise the payload (0 when unknown).
  std::optional<int32_t> ValueInt32Pointer() const;

  attr::ValueState state() const { return state_; }

 private:
  friend Int32Value NewInt32Unknown();
  friend Int32Value NewInt32Value(int32_t value);
  Int32Value(attr::ValueState state, int32_t value) : state_(state), value_(value) {}

  attr::ValueState state_ = attr::ValueState::kNull;
  int32_t value_ = 0;
};

Int32Value NewInt32Null();
Int32Value NewInt32Unknown();
Int32Value NewInt32Value(int32_t value);

}  // namespace basetypes
