// Definition: a function's signature and documentation, as the function's
// Definition operation reports it. A plain value; the framework copies it
// freely and never changes it.
#pragma once

#include <string>
#include <vector>

#include "common/context.h"
#include "framework/diag/diagnostics.h"
#include "framework/function/any_parameter.h"
#include "framework/function/any_return.h"

namespace function {

struct DefinitionValidateRequest {
  // The function's name as its metadata reports it.
  std::string FuncName{};
};

struct DefinitionValidateResponse {
  diag::Diagnostics Diagnostics{};
};

struct Definition {
  // Positional parameters; position 0 is the first argument.
  std::vector<AnyParameter> Parameters{};
  // When present, zero or more further arguments of this parameter's type
  // follow the positional ones.
  AnyParameter VariadicParameter{};
  // Required.
  AnyReturn Return{};
  std::string Summary{};
  std::string Description{};
  // Preferred over Description on the wire.
  std::string MarkdownDescription{};
  // Non-empty marks the function deprecated.
  std::string DeprecationMessage{};

  // Appends every implementation problem of the definition ("Invalid Function
  // Definition" errors) to `response`: the return, then each positional
  // parameter and duplicate names, then the variadic parameter.
  void ValidateImplementation(const zestor::Context& ctx, const DefinitionValidateRequest& request,
                              DefinitionValidateResponse* response) const;
};

}  // namespace function
