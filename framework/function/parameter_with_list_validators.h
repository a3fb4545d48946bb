// ParameterWithListValidators: a parameter that carries List validators. Found
// with dynamic_cast (AnyParameter::As); the argument decoder runs each one in
// list order on the argument's value.
#pragma once

#include <memory>
#include <vector>

#include "framework/function/list_parameter_validator.h"

namespace function {

class ParameterWithListValidators {
 public:
  virtual ~ParameterWithListValidators() = default;
  virtual std::vector<std::shared_ptr<const ListParameterValidator>> GetValidators() const = 0;
};

}  // namespace function
