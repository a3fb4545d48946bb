// Float64ParameterValidator: a check of a Float64 argument, run by the argument
// decoder with the argument's 0-based position and its value as a
// basetypes::Float64Value. A present Error in the response fails the call at that
// position.
#pragma once

#include <cstdint>
#include <optional>

#include "common/context.h"
#include "framework/function/func_error.h"
#include "framework/types/basetypes/float64_value.h"

namespace function {

struct Float64ParameterValidatorRequest {
  // 0-based position of the argument.
  int64_t ArgumentPosition = 0;
  basetypes::Float64Value Value{};
};

struct Float64ParameterValidatorResponse {
  std::optional<FuncError> Error{};
};

class Float64ParameterValidator {
 public:
  virtual ~Float64ParameterValidator() = default;
  virtual void ValidateParameterFloat64(const zestor::Context& ctx,
                                        const Float64ParameterValidatorRequest& request,
                                        Float64ParameterValidatorResponse* response) const = 0;
};

}  // namespace function
