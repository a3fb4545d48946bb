/*
 * Answers whether a number is strictly below zero. The constructor registers the name and
 * definition builder with CheckFunction, and Run compares its single argument with a zero built on
 * the spot.
 */
#include "internal/provider/negative_function.h"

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

function::Definition NegativeDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::NumberParameter{.Description = "The number to check", .Name = "number"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a number is negative",
  };
}

}  // namespace

class NegativeFunction final : public CheckFunction {
 public:
  NegativeFunction() : CheckFunction("negative", NegativeDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void NegativeFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                           function::RunResponse* response) const {
  ovtypes::Number number;
  // A failed read ends the call before the comparison, so no boolean is set from a number that was
  // not filled in.
  if (!ReadKnownArguments(ctx, request, response, &number)) return;
  // Zero is turned into a Number so that both sides of Compare have one type. For -0.5 the result
  // is below 0, giving true; for 0 it equals 0, giving false.
  SetBoolResult(ctx, response, number.Compare(ovtypes::Number::FromDouble(0)) < 0);
}

std::unique_ptr<function::Function> NewNegativeFunction() {
  return std::make_unique<NegativeFunction>();
}

}  // namespace provider
