/*
 * Answers whether one string argument has any content, as a boolean function of the provider.
 * Metadata and Definition describe the function to the framework, while Run does the work for each
 * call. It keeps no state between calls, since the text read lives only inside Run.
 */
#include "internal/provider/not_empty_function.h"

#include <memory>
#include <string>

#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_run.h"

namespace provider {

void NotEmptyFunction::Metadata(const zestor::Context& /*ctx*/,
                                const function::MetadataRequest& /*request*/,
                                function::MetadataResponse* response) const {
  response->Name = "not_empty";
}

void NotEmptyFunction::Definition(const zestor::Context& /*ctx*/,
                                  const function::DefinitionRequest& /*request*/,
                                  function::DefinitionResponse* response) const {
  response->Definition = function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The string to check", .Name = "s"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks wether a given string is not empty",
  };
}

void NotEmptyFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                           function::RunResponse* response) const {
  std::string s;
  if (!ReadKnownArguments(ctx, request, response, &s)) return;
  // Only the length counts, nothing is trimmed: a single space gives true and a zero-length string
  // gives false.
  SetBoolResult(ctx, response, !s.empty());
}

// Ownership passes to the caller, which needs to know only the function::Function interface.
std::unique_ptr<function::Function> NewNotEmptyFunction() {
  return std::make_unique<NotEmptyFunction>();
}

}  // namespace provider
