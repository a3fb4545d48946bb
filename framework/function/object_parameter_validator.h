// ObjectParameterValidator: a check of an Object argument, run by the argument
// decoder with the argument's 0-based position and its value as a
// basetypes::ObjectValue. A present Error in the response fails the call at that
// position.
#pragma once

#include <cstdint>
#include <optional>

#include "common/context.h"
#include "framework/function/func_error.h"
#include "framework/types/basetypes/object_value.h"

namespace function {

struct ObjectParameterValidatorRequest {
  // 0-based position of the argument.
  int64_t ArgumentPosition = 0;
  basetypes::ObjectValue Value{};
};

struct ObjectParameterValidatorResponse {
  std::optional<FuncError> Error{};
};

class ObjectParameterValidator {
 public:
  virtual ~ObjectParameterValidator() = default;
  virtual void ValidateParameterObject(const zestor::Context& ctx,
                                       const ObjectParameterValidatorRequest& request,
                                       ObjectParameterValidatorResponse* response) const = 0;
};

}  // namespace function
