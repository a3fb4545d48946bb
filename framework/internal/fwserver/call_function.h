// CallFunction: the call step of a function call, after the function was
// looked up and its arguments decoded.
#pragma once

#include <memory>
#include <optional>

#include "framework/function/arguments_data.h"
#include "framework/function/definition.h"
#include "framework/function/func_error.h"
#include "framework/function/function.h"
#include "framework/function/result_data.h"

namespace fwserver {

struct CallFunctionRequest {
  function::ArgumentsData Arguments;
  // The function object to run (from Server::Function).
  std::shared_ptr<const function::Function> Function;
  // Its definition (from Server::FunctionDefinition).
  function::Definition FunctionDefinition;
};

struct CallFunctionResponse {
  std::optional<function::FuncError> Error;
  // The function's result as Run left it, kept even when Error is set.
  function::ResultData Result;
};

}  // namespace fwserver
