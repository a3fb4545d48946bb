/*
 * Publishes a string prefix test as the provider function "starts_with". Definition declares the
 * prefix and the string, and Run reads both, compares them and stores the bool. No function error
 * is raised by the comparison itself.
 */
#include "internal/provider/starts_with_function.h"

#include <memory>
#include <string>

#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_run.h"

namespace provider {

void StartsWithFunction::Metadata(const zestor::Context& /*ctx*/,
                                  const function::MetadataRequest& /*request*/,
                                  function::MetadataResponse* response) const {
  response->Name = "starts_with";
}

void StartsWithFunction::Definition(const zestor::Context& /*ctx*/,
                                    const function::DefinitionRequest& /*request*/,
                                    function::DefinitionResponse* response) const {
  // The prefix comes first, in the same order as the variables Run passes to ReadKnownArguments.
  // Swapping one side alone would test the string as a prefix of the prefix.
  response->Definition = function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The prefix to check for", .Name = "prefix"},
              function::StringParameter{.Description = "The string to check", .Name = "string"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string starts with another string",
  };
}

void StartsWithFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                             function::RunResponse* response) const {
  std::string prefix;
  std::string text;
  // On false the response stays as ReadKnownArguments left it and no comparison is made.
  if (!ReadKnownArguments(ctx, request, response, &prefix, &text)) return;
  // Compares bytes, with no folding of case or Unicode forms. An empty prefix gives true, and a
  // prefix longer than the text gives false.
  SetBoolResult(ctx, response, text.starts_with(prefix));
}

std::unique_ptr<function::Function> NewStartsWithFunction() {
  return std::make_unique<StartsWithFunction>();
}

}  // namespace provider
