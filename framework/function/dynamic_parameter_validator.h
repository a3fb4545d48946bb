// DynamicParameterValidator: a check of a Dynamic argument, run by the argument
// decoder with the argument's 0-based position and its value as a
// basetypes::DynamicValue. A present Error in the response fails the call at that
// position.
#pragma once

#include <cstdint>
#include <optional>

#include "common/context.h"
#include "framework/function/func_error.h"
#include "framework/types/basetypes/dynamic_value.h"

namespace function {

struct DynamicParameterValidatorRequest {
  // 0-based position of the argument.
  int64_t ArgumentPosition = 0;
  basetypes::DynamicValue Value{};
};

struct DynamicParameterValidatorResponse {
  std::optional<FuncError> Error{};
};

class DynamicParameterValidator {
 public:
  virtual ~DynamicParameterValidator() = default;
  virtual void ValidateParameterDynamic(const zestor::Context& ctx,
                                        const DynamicParameterValidatorRequest& request,
                                        DynamicParameterValidatorResponse* response) const = 0;
};

}  // namespace function
