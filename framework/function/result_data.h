// ResultData: the result of one function call, a framework value. It starts
// as the value the definition's return makes (an unknown boolean for
// BoolReturn) and is replaced by Set. Belongs to one call; not shared.
#pragma once

#include <optional>
#include <utility>

#include "common/context.h"
#include "framework/attr/any_value.h"
#include "framework/attr/value.h"
#include "framework/function/func_error.h"
#include "framework/internal/reflect/from_value.h"
#include "framework/path/path.h"

namespace function {

class ResultData {
 public:
  // Holds no value.
  ResultData() = default;
  explicit ResultData(attr::AnyValue value) : value_(std::move(value)) {}

  // The current value (absent for a default-constructed ResultData).
  const attr::AnyValue& Value() const { return value_; }

  // Converts `native` (anything FromValue accepts: bool, a framework value, an
  // optional, ...) into a value of the current value's framework type and
  // stores it. On failure returns the conversion's error diagnostics as a
  // function error and keeps the previous value.
  template <typename T>
  std::optional<FuncError> Set(const zestor::Context& ctx, const T& native) {
    attr::AnyType type;
    if (value_) type = value_->Type(ctx);
    reflect::Converted<attr::AnyValue> converted =
        reflect::FromValue(ctx, type, native, path::Path());
    return Store(ctx, std::move(converted));
  }

  // Both absent, or both present and equal by framework-value equality.
  bool Equal(const ResultData& other) const;

 private:
  std::optional<FuncError> Store(const zestor::Context& ctx,
                                 reflect::Converted<attr::AnyValue> converted);

  attr::AnyValue value_;
};

// A ResultData holding `value`.
inline ResultData NewResultData(attr::AnyValue value) { return ResultData(std::move(value)); }

}  // namespace function
