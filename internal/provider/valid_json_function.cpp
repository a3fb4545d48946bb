/*
 * Implements the provider function "valid_json". The definition declares one string parameter and
 * a boolean return; Run reads that argument, passes it to IsValidJSON and stores the verdict in
 * the response.
 */
#include "internal/provider/valid_json_function.h"

#include <memory>
#include <string>

#include "common/context.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_function.h"
#include "internal/provider/check_run.h"
#include "internal/provider/json_validity.h"

namespace provider {

namespace {

function::Definition ValidJSONDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The JSON string to check", .Name = "json"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string is valid JSON",
  };
}

}  // namespace

class ValidJSONFunction final : public CheckFunction {
 public:
  // The base class receives the definition as a function pointer or callable, not as a finished
  // value.
  ValidJSONFunction() : CheckFunction("valid_json", ValidJSONDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void ValidJSONFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                            function::RunResponse* response) const {
  std::string json;
  // Stops before the check when the argument was not read, since json would then be no input to
  // judge.
  if (!ReadKnownArguments(ctx, request, response, &json)) return;
  SetBoolResult(ctx, response, IsValidJSON(json));
}

// Gives the caller sole ownership through the base type.
std::unique_ptr<function::Function> NewValidJSONFunction() {
  return std::make_unique<ValidJSONFunction>();
}

}  // namespace provider
