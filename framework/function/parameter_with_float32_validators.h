// ParameterWithFloat32Validators: a parameter that carries Float32 validators. Found
// with dynamic_cast (AnyParameter::As); the argument decoder runs each one in
// list order on the argument's value.
#pragma once

#include <memory>
#include <vector>

#include "framework/function/float32_parameter_validator.h"

namespace function {

class ParameterWithFloat32Validators {
 public:
  virtual ~ParameterWithFloat32Validators() = default;
  virtual std::vector<std::shared_ptr<const Float32ParameterValidator>> GetValidators() const = 0;
};

}  // namespace function
