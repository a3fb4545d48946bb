#include "internal/provider/is_null_function.h"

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

function::Definition IsNullDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::DynamicParameter{.AllowNullValue = true,
                                         .Description = "The argument to check",
                                         .Name = "argument"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a given argument is null",
  };
}

}  // namespace

class IsNullFunction final : public CheckFunction {
 public:
  IsNullFunction() : CheckFunction("null", IsNullDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void IsNullFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                         function::RunResponse* response) const {
  basetypes::DynamicValue argument;
  if (!ReadArguments(ctx, request, response, &argument)) return;
  SetBoolResult(ctx, response, argument.IsNull() || argument.IsUnderlyingValueNull());
}

std::unique_ptr<function::Function> NewIsNullFunction() {
  return std::make_unique<IsNullFunction>();
}

}  // namespace provider
