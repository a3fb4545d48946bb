/*
 * Gives the provider's check that a bool is false. Run reads the argument with ReadKnownArguments
 * and hands its negation to SetBoolResult, both of which write to the response.
 */
#include "internal/provider/false_function.h"

#include <memory>

#include "framework/function/bool_parameter.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "internal/provider/check_run.h"

namespace provider {

void FalseFunction::Metadata(const zestor::Context& /*ctx*/,
                             const function::MetadataRequest& /*request*/,
                             function::MetadataResponse* response) const {
  response->Name = "false";
}

void FalseFunction::Definition(const zestor::Context& /*ctx*/,
                               const function::DefinitionRequest& /*request*/,
                               function::DefinitionResponse* response) const {
  response->Definition = function::Definition{
      .Parameters =
          {
              function::BoolParameter{.Description = "The boolean value to check", .Name = "bool"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a boolean value is false",
  };
}

void FalseFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                        function::RunResponse* response) const {
  // Left without an initial value: it is read only after ReadKnownArguments has returned true. On
  // false, Run leaves at once and SetBoolResult is not called.
  bool value;
  if (!ReadKnownArguments(ctx, request, response, &value)) return;
  // The check is the plain negation: an argument of false gives true, and true gives false.
  SetBoolResult(ctx, response, !value);
}

std::unique_ptr<function::Function> NewFalseFunction() { return std::make_unique<FalseFunction>(); }

}  // namespace provider
