// ParameterWithDynamicValidators: a parameter that carries Dynamic validators. Found
// with dynamic_cast (AnyParameter::As); the argument decoder runs each one in
// list order on the argument's value.
#pragma once

#include <memory>
#include <vector>

#include "framework/function/dynamic_parameter_validator.h"

namespace function {

class ParameterWithDynamicValidators {
 public:
  virtual ~ParameterWithDynamicValidators() = default;
  virtual std::vector<std::shared_ptr<const DynamicParameterValidator>> GetValidators() const = 0;
};

}  // namespace function
