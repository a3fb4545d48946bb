// SetParameterValidator: a check of a Set argument, run by the argument
// decoder with the argument's 0-based position and its value as a
// basetypes::SetValue. A present Error in the response fails the call at that
// position.
#pragma once

#include <cstdint>
#include <optional>

#include "common/context.h"
#include "framework/function/func_error.h"
#include "framework/types/basetypes/set_value.h"

namespace function {

struct SetParameterValidatorRequest {
  // 0-based position of the argument.
  int64_t ArgumentPosition = 0;
  basetypes::SetValue Value{};
};

struct SetParameterValidatorResponse {
  std::optional<FuncError> Error{};
};

class SetParameterValidator {
 public:
  virtual ~SetParameterValidator() = default;
  virtual void ValidateParameterSet(const zestor::Context& ctx,
                                    const SetParameterValidatorRequest& request,
                                    SetParameterValidatorResponse* response) const = 0;
};

}  // namespace function
