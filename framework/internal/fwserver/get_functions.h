// GetFunctions: the validated definition of every function of the provider.
#pragma once

#include <map>
#include <string>

#include "framework/diag/diagnostics.h"
#include "framework/function/definition.h"

namespace fwserver {

struct GetFunctionsRequest {};

struct GetFunctionsResponse {
  std::map<std::string, function::Definition> FunctionDefinitions;
  diag::Diagnostics Diagnostics;
};

}  // namespace fwserver
