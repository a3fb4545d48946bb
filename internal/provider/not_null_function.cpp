/*
 * Answers whether an argument of any type carries something other than null. The definition admits
 * nulls, Run reads the argument into a dynamic wrapper, and both the wrapper and its content are
 * tested.
 */
#include "internal/provider/not_null_function.h"

#include <memory>

#include "common/context.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/dynamic_parameter.h"
#include "framework/types/basetypes/dynamic_value.h"
#include "internal/provider/check_function.h"
#include "internal/provider/check_run.h"

namespace provider {

namespace {

// AllowNullValue is set because null is the very case this check has to answer with false.
function::Definition NotNullDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::DynamicParameter{.AllowNullValue = true,
                                         .Description = "The argument to check",
                                         .Name = "argument"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a given argument is not null",
  };
}

}  // namespace

class NotNullFunction final : public CheckFunction {
 public:
  NotNullFunction() : CheckFunction("not_null", NotNullDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void NotNullFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                          function::RunResponse* response) const {
  basetypes::DynamicValue argument;
  // This uses ReadArguments, unlike the checks that call ReadKnownArguments, because a null must
  // reach the test below.
  if (!ReadArguments(ctx, request, response, &argument)) return;
  // Two tests are needed, as a wrapper that is not null itself can still hold a null of a concrete
  // type; either kind of null gives false.
  SetBoolResult(ctx, response, !argument.IsNull() && !argument.IsUnderlyingValueNull());
}

std::unique_ptr<function::Function> NewNotNullFunction() {
  return std::make_unique<NotNullFunction>();
}

}  // namespace provider
