// ParameterWithFloat64Validators: a parameter that carries Float64 validators. Found
// with dynamic_cast (AnyParameter::As); the argument decoder runs each one in
// list order on the argument's value.
#pragma once

#include <memory>
#include <vector>

#include "framework/function/float64_parameter_validator.h"

namespace function {

class ParameterWithFloat64Validators {
 public:
  virtual ~ParameterWithFloat64Validators() = default;
  virtual std::vector<std::shared_ptr<const Float64ParameterValidator>> GetValidators() const = 0;
};

}  // namespace function
