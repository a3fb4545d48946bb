/*
 * Answers whether a number is strictly above zero. The constructor gives CheckFunction the name
 * and definition builder, and Run reads one number and stores the outcome of comparing it with
 * zero.
 */
#include "internal/provider/positive_function.h"

#include <memory>

#include "common/context.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/number_parameter.h"
#include "internal/provider/check_function.h"
#include "internal/provider/check_run.h"
#include "protocol/ovtypes/number.h"

namespace provider {

namespace {

function::Definition PositiveDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::NumberParameter{.Description = "The number to check", .Name = "number"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a number is positive",
  };
}

}  // namespace

class PositiveFunction final : public CheckFunction {
 public:
  PositiveFunction() : CheckFunction("positive", PositiveDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void PositiveFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                           function::RunResponse* response) const {
  ovtypes::Number number;
  // The response gets its boolean only after a successful read; otherwise Run stops here and the
  // comparison is skipped.
  if (!ReadKnownArguments(ctx, request, response, &number)) return;
  // The strict test leaves zero out: 0.5 compares above 0 and gives true, while 0 compares equal
  // and gives false, as does -1.
  SetBoolResult(ctx, response, number.Compare(ovtypes::Number::FromDouble(0)) > 0);
}

std::unique_ptr<function::Function> NewPositiveFunction() {
  return std::make_unique<PositiveFunction>();
}

}  // namespace provider
