// ParameterWithNumberValidators: a parameter that carries Number validators. Found
// with dynamic_cast (AnyParameter::As); the argument decoder runs each one in
// list order on the argument's value.
#pragma once

#include <memory>
#include <vector>

#include "framework/function/number_parameter_validator.h"

namespace function {

class ParameterWithNumberValidators {
 public:
  virtual ~ParameterWithNumberValidators() = default;
  virtual std::vector<std::shared_ptr<const NumberParameterValidator>> GetValidators() const = 0;
};

}  // namespace function
