/*
 * Negates a single boolean argument and reports it as the function "false", so an argument of
 * false gives true. Run reads the argument with ReadKnownArguments and writes the negation with
 * SetBoolResult.
 */
#include "internal/provider/false_function.h"

#include <memory>

#include "common/context.h"
#include "framework/function/bool_parameter.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "internal/provider/check_function.h"
#include "internal/provider/check_run.h"

namespace provider {

namespace {

function::Definition FalseDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::BoolParameter{.Description = "The boolean value to check", .Name = "bool"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a boolean value is false",
  };
}

}  // namespace

class FalseFunction final : public CheckFunction {
 public:
  FalseFunction() : CheckFunction("false", FalseDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void FalseFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                        function::RunResponse* response) const {
  // This has no initial value, so it may be read only after ReadKnownArguments has returned true;
  // the early return below keeps the negation from using an unset bool.
  bool value;
  if (!ReadKnownArguments(ctx, request, response, &value)) return;
  SetBoolResult(ctx, response, !value);
}

std::unique_ptr<function::Function> NewFalseFunction() { return std::make_unique<FalseFunction>(); }

}  // namespace provider
