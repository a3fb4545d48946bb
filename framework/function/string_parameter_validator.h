// StringParameterValidator: a check of a String argument, run by the argument
// decoder with the argument's 0-based position and its value as a
// basetypes::StringValue. A present Error in the response fails the call at that
// position.
#pragma once

#include <cstdint>
#include <optional>

#include "common/context.h"
#include "framework/function/func_error.h"
#include "framework/types/basetypes/string_value.h"

namespace function {

struct StringParameterValidatorRequest {
  // 0-based position of the argument.
  int64_t ArgumentPosition = 0;
  basetypes::StringValue Value{};
};

struct StringParameterValidatorResponse {
  std::optional<FuncError> Error{};
};

class StringParameterValidator {
 public:
  virtual ~StringParameterValidator() = default;
  virtual void ValidateParameterString(const zestor::Context& ctx,
                                       const StringParameterValidatorRequest& request,
                                       StringParameterValidatorResponse* response) const = 0;
};

}  // namespace function
