// NumberParameterValidator: a check of a Number argument, run by the argument
// decoder with the argument's 0-based position and its value as a
// basetypes::NumberValue. A present Error in the response fails the call at that
// position.
#pragma once

#include <cstdint>
#include <optional>

#include "common/context.h"
#include "framework/function/func_error.h"
#include "framework/types/basetypes/number_value.h"

namespace function {

struct NumberParameterValidatorRequest {
  // 0-based position of the argument.
  int64_t ArgumentPosition = 0;
  basetypes::NumberValue Value{};
};

struct NumberParameterValidatorResponse {
  std::optional<FuncError> Error{};
};

class NumberParameterValidator {
 public:
  virtual ~NumberParameterValidator() = default;
  virtual void ValidateParameterNumber(const zestor::Context& ctx,
                                       const NumberParameterValidatorRequest& request,
                                       NumberParameterValidatorResponse* response) const = 0;
};

}  // namespace function
