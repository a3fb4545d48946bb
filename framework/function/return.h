// Return: the contract of a function's return as the framework reads it: the
// result's framework type and the result holder made before the function
// runs. BoolReturn is the framework's own return kind; AnyReturn adapts it.
// The optional extension fwfunction::ReturnWithValidateImplementation is
// found with dynamic_cast through AnyReturn::As.
#pragma once

#include <optional>
#include <utility>

#include "common/context.h"
#include "framework/attr/any_type.h"
#include "framework/function/func_error.h"
#include "framework/function/result_data.h"

namespace function {

class Return {
 public:
  virtual ~Return() = default;

  // The result's framework type; absent when the definition lacks one.
  virtual attr::AnyType GetType() const = 0;
  // The initial result holder, and an error when it could not be made.
  virtual std::pair<ResultData, std::optional<FuncError>> NewResultData(
      const zestor::Context& ctx) const = 0;
};

}  // namespace function
