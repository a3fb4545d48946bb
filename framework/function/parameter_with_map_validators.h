// ParameterWithMapValidators: a parameter that carries Map validators. Found
// with dynamic_cast (AnyParameter::As); the argument decoder runs each one in
// list order on the argument's value.
#pragma once

#include <memory>
#include <vector>

#include "framework/function/map_parameter_validator.h"

namespace function {

class ParameterWithMapValidators {
 public:
  virtual ~ParameterWithMapValidators() = default;
  virtual std::vector<std::shared_ptr<const MapParameterValidator>> GetValidators() const = 0;
};

}  // namespace function
