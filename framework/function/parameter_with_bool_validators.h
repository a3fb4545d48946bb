// ParameterWithBoolValidators: a parameter that carries Bool validators. Found
// with dynamic_cast (AnyParameter::As); the argument decoder runs each one in
// list order on the argument's value.
#pragma once

#include <memory>
#include <vector>

#include "framework/function/bool_parameter_validator.h"

namespace function {

class ParameterWithBoolValidators {
 public:
  virtual ~ParameterWithBoolValidators() = default;
  virtual std::vector<std::shared_ptr<const BoolParameterValidator>> GetValidators() const = 0;
};

}  // namespace function
