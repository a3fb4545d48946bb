/*
 * Tests one string for a given ending, as the function "ends_with". The definition and Run have to
 * agree on the argument order, suffix before string.
 */
#include "internal/provider/ends_with_function.h"

#include <memory>
#include <string>

#include "common/context.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_function.h"
#include "internal/provider/check_run.h"

namespace provider {

namespace {

function::Definition EndsWithDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The suffix to check for", .Name = "suffix"},
              function::StringParameter{.Description = "The string to check", .Name = "string"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string ends with another string",
  };
}

}  // namespace

class EndsWithFunction final : public CheckFunction {
 public:
  EndsWithFunction() : CheckFunction("ends_with", EndsWithDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void EndsWithFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                           function::RunResponse* response) const {
  std::string suffix;
  std::string text;
  // Both targets are strings, so swapping them would still compile but turn the question round:
  // suffix "lo" with string "hello" is true, while suffix "hello" with string "lo" is false.
  if (!ReadKnownArguments(ctx, request, response, &suffix, &text)) return;
  // An empty suffix gives true for every text, and a suffix longer than the text gives false.
  SetBoolResult(ctx, response, text.ends_with(suffix));
}

std::unique_ptr<function::Function> NewEndsWithFunction() {
  return std::make_unique<EndsWithFunction>();
}

}  // namespace provider
