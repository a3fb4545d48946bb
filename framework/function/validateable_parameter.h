// ValidateableParameter: a framework value class that validates itself when it
// arrives as a function argument. Found with dynamic_cast on the argument's
// value; a present Error fails the call at the argument's position.
#pragma once

#include <cstdint>
#include <optional>

#include "common/context.h"
#include "framework/function/func_error.h"

namespace function {

struct ValidateParameterRequest {
  // 0-based position of the argument.
  int64_t Position = 0;
};

struct ValidateParameterResponse {
  std::optional<FuncError> Error{};
};

class ValidateableParameter {
 public:
  virtual ~ValidateableParameter() = default;
  virtual void ValidateParameter(const zestor::Context& ctx,
                                 const ValidateParameterRequest& request,
                                 ValidateParameterResponse* response) const = 0;
};

}  // namespace function
