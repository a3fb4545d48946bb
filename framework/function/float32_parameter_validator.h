// Float32ParameterValidator: a check of a Float32 argument, run by the argument
// decoder with the argument's 0-based position and its value as a
// basetypes::Float32Value. A present Error in the response fails the call at that
// position.
#pragma once

#include <cstdint>
#include <optional>

#include "common/context.h"
#include "framework/function/func_error.h"
#include "framework/types/basetypes/float32_value.h"

namespace function {

struct Float32ParameterValidatorRequest {
  // 0-based position of the argument.
  int64_t ArgumentPosition = 0;
  basetypes::Float32Value Value{};
};

struct Float32ParameterValidatorResponse {
  std::optional<FuncError> Error{};
};

class Float32ParameterValidator {
 public:
  virtual ~Float32ParameterValidator() = default;
  virtual void ValidateParameterFloat32(const zestor::Context& ctx,
                                        const Float32ParameterValidatorRequest& request,
                                        Float32ParameterValidatorResponse* response) const = 0;
};

}  // namespace function
