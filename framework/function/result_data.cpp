#include "framework/function/result_data.h"

namespace function {

std::optional<FuncError> ResultData::Store(const zestor::Context& ctx,
                                           reflect::Converted<attr::AnyValue> converted) {
  if (std::optional<FuncError> error = FuncErrorFromDiags(ctx, converted.diagnostics)) {
    return error;
  }
  // A conversion without errors always builds a value; keep the old one if not.
  if (converted.value) value_ = std::move(converted.value);
  return std::nullopt;
}

bool ResultData::Equal(const ResultData& other) const {
  if (!value_ || !other.value_) return !value_ && !other.value_;
  return value_->Equal(*other.value_);
}

}  // namespace function
