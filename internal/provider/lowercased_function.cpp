/*
 * Answers whether one string argument is lowercased, as a boolean function of the provider.
 * Metadata gives the name the function is called by and Definition its single string parameter and
 * boolean return. Run reads the argument, leaves the letter test to IsLower and stores the verdict
 * in the response.
 */
#include "internal/provider/lowercased_function.h"

#include <memory>
#include <string>

#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_run.h"
#include "internal/provider/letter_case.h"

namespace provider {

void LowercasedFunction::Metadata(const zestor::Context& /*ctx*/,
                                  const function::MetadataRequest& /*request*/,
                                  function::MetadataResponse* response) const {
  response->Name = "lowercased";
}

void LowercasedFunction::Definition(const zestor::Context& /*ctx*/,
                                    const function::DefinitionRequest& /*request*/,
                                    function::DefinitionResponse* response) const {
  response->Definition = function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The string to check", .Name = "string"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string is lowercased",
  };
}

void LowercasedFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                             function::RunResponse* response) const {
  std::string text;
  // A false return ends the call here, so an unread text is never judged and SetBoolResult is not
  // reached.
  if (!ReadKnownArguments(ctx, request, response, &text)) return;
  SetBoolResult(ctx, response, IsLower(text));
}

// The caller owns the new object and sees only the function::Function interface.
std::unique_ptr<function::Function> NewLowercasedFunction() {
  return std::make_unique<LowercasedFunction>();
}

}  // namespace provider
