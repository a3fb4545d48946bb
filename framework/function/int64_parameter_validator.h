// Int64ParameterValidator: a check of an Int64 argument, run by the argument
// decoder with the argument's 0-based position and its value as a
// basetypes::Int64Value. A present Error in the response fails the call at that
// position.
#pragma once

#include <cstdint>
#include <optional>

#include "common/context.h"
#include "framework/function/func_error.h"
#include "framework/types/basetypes/int64_value.h"

namespace function {

struct Int64ParameterValidatorRequest {
  // 0-based position of the argument.
  int64_t ArgumentPosition = 0;
  basetypes::Int64Value Value{};
};

struct Int64ParameterValidatorResponse {
  std::optional<FuncError> Error{};
};

class Int64ParameterValidator {
 public:
  virtual ~Int64ParameterValidator() = default;
  virtual void ValidateParameterInt64(const zestor::Context& ctx,
                                      const Int64ParameterValidatorRequest& request,
                                      Int64ParameterValidatorResponse* response) const = 0;
};

}  // namespace function
