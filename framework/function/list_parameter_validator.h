// ListParameterValidator: a check of a List argument, run by the argument
// decoder with the argument's 0-based position and its value as a
// basetypes::ListValue. A present Error in the response fails the call at that
// position.
#pragma once

#include <cstdint>
#include <optional>

#include "common/context.h"
#include "framework/function/func_error.h"
#include "framework/types/basetypes/list_value.h"

namespace function {

struct ListParameterValidatorRequest {
  // 0-based position of the argument.
  int64_t ArgumentPosition = 0;
  basetypes::ListValue Value{};
};

struct ListParameterValidatorResponse {
  std::optional<FuncError> Error{};
};

class ListParameterValidator {
 public:
  virtual ~ListParameterValidator() = default;
  virtual void ValidateParameterList(const zestor::Context& ctx,
                                     const ListParameterValidatorRequest& request,
                                     ListParameterValidatorResponse* response) const = 0;
};

}  // namespace function
