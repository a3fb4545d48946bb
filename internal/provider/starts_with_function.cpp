/*
 * Implements the provider function "starts_with". Its definition declares the prefix and the text
 * as string parameters, and Run reads them, compares them and stores a boolean in the response.
 */
#include "internal/provider/starts_with_function.h"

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

function::Definition StartsWithDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The prefix to check for", .Name = "prefix"},
              function::StringParameter{.Description = "The string to check", .Name = "string"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string starts with another string",
  };
}

}  // namespace

class StartsWithFunction final : public CheckFunction {
 public:
  StartsWithFunction() : CheckFunction("starts_with", StartsWithDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void StartsWithFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                             function::RunResponse* response) const {
  std::string prefix;
  std::string text;
  // The prefix comes first, as in the declared parameters; swapped targets would compile and test
  // the wrong way round. After a false return no result is set.
  if (!ReadKnownArguments(ctx, request, response, &prefix, &text)) return;
  // Compares bytes, with no folding of case. An empty prefix gives true for every text, and a
  // prefix longer than the text gives false.
  SetBoolResult(ctx, response, text.starts_with(prefix));
}

// Ownership passes to the caller.
std::unique_ptr<function::Function> NewStartsWithFunction() {
  return std::make_unique<StartsWithFunction>();
}

}  // namespace provider
