/*
 * Answers whether one number is strictly below another. The constructor ties the name to the
 * definition builder, and Run reads both numbers, compares them and stores a boolean.
 */
#include "internal/provider/less_function.h"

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

// The limit comes first and the tested number second, matching the targets in Run. Both have the
// same type, so swapping them in one place only would still compile and reverse the answer.
function::Definition LessDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::NumberParameter{.Description = "The number to compare against",
                                        .Name = "compare_against"},
              function::NumberParameter{.Description = "The number to check", .Name = "number"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a number is less than a given number",
  };
}

}  // namespace

class LessFunction final : public CheckFunction {
 public:
  LessFunction() : CheckFunction("less", LessDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void LessFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                       function::RunResponse* response) const {
  ovtypes::Number compare_against;
  ovtypes::Number number;
  if (!ReadKnownArguments(ctx, request, response, &compare_against, &number)) return;
  // The sign of Compare gives the order: number 3 against 10 is negative, so true; 10 against 10
  // is zero, so false.
  SetBoolResult(ctx, response, number.Compare(compare_against) < 0);
}

std::unique_ptr<function::Function> NewLessFunction() { return std::make_unique<LessFunction>(); }

}  // namespace provider
