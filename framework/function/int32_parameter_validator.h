// Int32ParameterValidator: a check of an Int32 argument, run by the argument
// decoder with the argument's 0-based position and its value as a
// basetypes::Int32Value. A present Error in the response fails the call at that
// position.
#pragma once

#include <cstdint>
#include <optional>

#include "common/context.h"
#include "framework/function/func_error.h"
#include "framework/types/basetypes/int32_value.h"

namespace function {

struct Int32ParameterValidatorRequest {
  // 0-based position of the argument.
  int64_t ArgumentPosition = 0;
  basetypes::Int32Value Value{};
};

struct Int32ParameterValidatorResponse {
  std::optional<FuncError> Error{};
};

class Int32ParameterValidator {
 public:
  virtual ~Int32ParameterValidator() = default;
  virtual void ValidateParameterInt32(const zestor::Context& ctx,
                                      const Int32ParameterValidatorRequest& request,
                                      Int32ParameterValidatorResponse* response) const = 0;
};

}  // namespace function
