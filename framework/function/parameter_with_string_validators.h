// ParameterWithStringValidators: a parameter that carries String validators. Found
// with dynamic_cast (AnyParameter::As); the argument decoder runs each one in
// list order on the argument's value.
#pragma once

#include <memory>
#include <vector>

#include "framework/function/string_parameter_validator.h"

namespace function {

class ParameterWithStringValidators {
 public:
  virtual ~ParameterWithStringValidators() = default;
  virtual std::vector<std::shared_ptr<const StringParameterValidator>> GetValidators() const = 0;
};

}  // namespace function
