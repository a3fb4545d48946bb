// ParameterWithInt32Validators: a parameter that carries Int32 validators. Found
// with dynamic_cast (AnyParameter::As); the argument decoder runs each one in
// list order on the argument's value.
#pragma once

#include <memory>
#include <vector>

#include "framework/function/int32_parameter_validator.h"

namespace function {

class ParameterWithInt32Validators {
 public:
  virtual ~ParameterWithInt32Validators() = default;
  virtual std::vector<std::shared_ptr<const Int32ParameterValidator>> GetValidators() const = 0;
};

}  // namespace function
