// ParameterWithSetValidators: a parameter that carries Set validators. Found
// with dynamic_cast (AnyParameter::As); the argument decoder runs each one in
// list order on the argument's value.
#pragma once

#include <memory>
#include <vector>

#include "framework/function/set_parameter_validator.h"

namespace function {

class ParameterWithSetValidators {
 public:
  virtual ~ParameterWithSetValidators() = default;
  virtual std::vector<std::shared_ptr<const SetParameterValidator>> GetValidators() const = 0;
};

}  // namespace function
