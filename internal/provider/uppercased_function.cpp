/*
 * Implements the provider function "uppercased". The definition declares one string parameter and
 * a boolean return; Run reads the argument, leaves the decision to IsUpper and stores the answer
 * in the response.
 */
#include "internal/provider/uppercased_function.h"

#include <memory>
#include <string>

#include "common/context.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_function.h"
#include "internal/provider/check_run.h"
#include "internal/provider/letter_case.h"

namespace provider {

namespace {

function::Definition UppercasedDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The string to check", .Name = "string"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string is uppercased",
  };
}

}  // namespace

class UppercasedFunction final : public CheckFunction {
 public:
  // Hands over the definition function itself, uncalled, together with the name.
  UppercasedFunction() : CheckFunction("uppercased", UppercasedDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void UppercasedFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                             function::RunResponse* response) const {
  std::string text;
  // When this returns false the text is not examined and Run sets no result.
  if (!ReadKnownArguments(ctx, request, response, &text)) return;
  // A text that fails the check yields the value false, not an error.
  SetBoolResult(ctx, response, IsUpper(text));
}

// The caller owns the object, typed as its function::Function base.
std::unique_ptr<function::Function> NewUppercasedFunction() {
  return std::make_unique<UppercasedFunction>();
}

}  // namespace provider
