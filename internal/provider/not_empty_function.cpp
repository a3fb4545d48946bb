/*
 * Answers whether a string has any content. The constructor passes the name and definition builder
 * to CheckFunction, and Run reads the one argument and stores the negated emptiness test.
 */
#include "internal/provider/not_empty_function.h"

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

function::Definition NotEmptyDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The string to check", .Name = "s"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks wether a given string is not empty",
  };
}

}  // namespace

class NotEmptyFunction final : public CheckFunction {
 public:
  NotEmptyFunction() : CheckFunction("not_empty", NotEmptyDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void NotEmptyFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                           function::RunResponse* response) const {
  std::string s;
  // Leaving on a failed read keeps the default empty string from being reported as a false answer.
  if (!ReadKnownArguments(ctx, request, response, &s)) return;
  // Nothing is trimmed, so a single blank " " counts as content and gives true; only a string of
  // length zero gives false.
  SetBoolResult(ctx, response, !s.empty());
}

std::unique_ptr<function::Function> NewNotEmptyFunction() {
  return std::make_unique<NotEmptyFunction>();
}

}  // namespace provider
