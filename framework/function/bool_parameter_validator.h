// BoolParameterValidator: a check of a Bool argument, run by the argument
// decoder with the argument's 0-based position and its value as a
// basetypes::BoolValue. A present Error in the response fails the call at that
// position.
#pragma once

#include <cstdint>
#include <optional>

#include "common/context.h"
#include "framework/function/func_error.h"
#include "framework/types/basetypes/bool_value.h"

namespace function {

struct BoolParameterValidatorRequest {
  // 0-based position of the argument.
  int64_t ArgumentPosition = 0;
  basetypes::BoolValue Value{};
};

struct BoolParameterValidatorResponse {
  std::optional<FuncError> Error{};
};

class BoolParameterValidator {
 public:
  virtual ~BoolParameterValidator() = default;
  virtual void ValidateParameterBool(const zestor::Context& ctx,
                                     const BoolParameterValidatorRequest& request,
                                     BoolParameterValidatorResponse* response) const = 0;
};

}  // namespace function
