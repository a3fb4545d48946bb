/*
 * Answers whether a number falls inside a closed range, as one of the provider's check functions.
 * The base class serves the name and the definition built by BetweenDefinition, while Run reads
 * the three numbers, compares them and stores the Bool. The class is local to this source, so
 * other code obtains it through NewBetweenFunction.
 */
#include "internal/provider/between_function.h"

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

// Exact comparisons: no operand is rounded on the way.
bool IsInRange(const ovtypes::Number& number, const ovtypes::Number& begin,
               const ovtypes::Number& end) {
  // With begin 1 and end 10, number 10 passes this test and then equals end, giving true; with
  // begin 10 and end 1, number 5 already stops here.
  if (number.Compare(begin) < 0) return false;
  return number.Compare(end) <= 0;
}

// Run must read its targets in this order: all three are numbers, so swapping two would still
// compile but change the answer.
function::Definition BetweenDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::NumberParameter{.Description = "The beginning of the range",
                                        .Name = "begin"},
              function::NumberParameter{.Description = "The end of the range", .Name = "end"},
              function::NumberParameter{.Description = "The number to check", .Name = "number"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a number is within a given range",
  };
}

}  // namespace

class BetweenFunction final : public CheckFunction {
 public:
  BetweenFunction() : CheckFunction("between", BetweenDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void BetweenFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                          function::RunResponse* response) const {
  ovtypes::Number begin;
  ovtypes::Number end;
  ovtypes::Number number;
  if (!ReadKnownArguments(ctx, request, response, &begin, &end, &number)) return;
  SetBoolResult(ctx, response, IsInRange(number, begin, end));
}

std::unique_ptr<function::Function> NewBetweenFunction() {
  return std::make_unique<BetweenFunction>();
}

}  // namespace provider
