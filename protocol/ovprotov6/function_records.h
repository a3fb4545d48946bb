// The request and response records of the function calls.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "protocol/ovprotov6/diagnostic.h"
#include "protocol/ovprotov6/dynamic_value.h"
#include "protocol/ovprotov6/function.h"

namespace ovprotov6 {

struct GetFunctionsRequest {};

struct GetFunctionsResponse {
  ovprotov6::Diagnostics Diagnostics;
  // Keyed by function name.
  std::map<std::string, Function> Functions;
};

struct CallFunctionRequest {
  std::string Name;
  // One entry per argument in call order; an entry may be absent.
  std::vector<std::optional<DynamicValue>> Arguments;
};

struct CallFunctionResponse {
  // Absent on success.
  std::optional<FunctionError> Error;
  std::optional<DynamicValue> Result;
};

}  // namespace ovprotov6
