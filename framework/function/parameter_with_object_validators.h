// ParameterWithObjectValidators: a parameter that carries Object validators. Found
// with dynamic_cast (AnyParameter::As); the argument decoder runs each one in
// list order on the argument's value.
#pragma once

#include <memory>
#include <vector>

#include "framework/function/object_parameter_validator.h"

namespace function {

class ParameterWithObjectValidators {
 public:
  virtual ~ParameterWithObjectValidators() = default;
  virtual std::vector<std::shared_ptr<const ObjectParameterValidator>> GetValidators() const = 0;
};

}  // namespace function
