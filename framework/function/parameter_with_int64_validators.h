// ParameterWithInt64Validators: a parameter that carries Int64 validators. Found
// with dynamic_cast (AnyParameter::As); the argument decoder runs each one in
// list order on the argument's value.
#pragma once

#include <memory>
#include <vector>

#include "framework/function/int64_parameter_validator.h"

namespace function {

class ParameterWithInt64Validators {
 public:
  virtual ~ParameterWithInt64Validators() = default;
  virtual std::vector<std::shared_ptr<const Int64ParameterValidator>> GetValidators() const = 0;
};

}  // namespace function
