/*
 * Answers whether one number argument is greater than zero, as a boolean function of the provider.
 * Metadata and Definition tell the framework its name and its number parameter. Run then reads the
 * argument as an ovtypes::Number and compares it in that type.
 */
#include "internal/provider/positive_function.h"

#include <memory>

#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/number_parameter.h"
#include "internal/provider/check_run.h"
#include "protocol/ovtypes/number.h"

namespace provider {

void PositiveFunction::Metadata(const zestor::Context& /*ctx*/,
                                const function::MetadataRequest& /*request*/,
                                function::MetadataResponse* response) const {
  response->Name = "positive";
}

void PositiveFunction::Definition(const zestor::Context& /*ctx*/,
                                  const function::DefinitionRequest& /*request*/,
                                  function::DefinitionResponse* response) const {
  response->Definition = function::Definition{
      .Parameters =
          {
              function::NumberParameter{.Description = "The number to check", .Name = "number"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a number is positive",
  };
}

void PositiveFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                           function::RunResponse* response) const {
  ovtypes::Number number;
  if (!ReadKnownArguments(ctx, request, response, &number)) return;
  // The comparison is strict, so 0 gives false. The zero is converted to a Number, rather than the
  // argument to a double, so a tiny value is not rounded to zero first.
  SetBoolResult(ctx, response, number.Compare(ovtypes::Number::FromDouble(0)) > 0);
}

std::unique_ptr<function::Function> NewPositiveFunction() {
  return std::make_unique<PositiveFunction>();
}

}  // namespace provider
