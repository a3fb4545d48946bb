#include "internal/provider/is_http_success_function.h"

#include <cstdint>
#include <memory>

#include "common/context.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/int64_parameter.h"
#include "framework/types/basetypes/int64_value.h"
#include "internal/provider/check_function.h"
#include "internal/provider/check_run.h"

namespace provider {

namespace {

// Compared as the full signed 64-bit value: a value whose low bits match a
// listed code while its high bits are set is not that code.
bool IsSuccessStatusCode(int64_t code) { return (code >= 200 && code <= 208) || code == 226; }

function::Definition IsHTTPSuccessDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::Int64Parameter{.Description = "The HTTP status code to check",
                                       .Name = "status_code"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether an HTTP status code is a success status code",
  };
}

}  // namespace

class IsHTTPSuccessFunction final : public CheckFunction {
 public:
  IsHTTPSuccessFunction() : CheckFunction("http_success", IsHTTPSuccessDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void IsHTTPSuccessFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                                function::RunResponse* response) const {
  basetypes::Int64Value status_code;
  if (!ReadKnownArguments(ctx, request, response, &status_code)) return;
  SetBoolResult(ctx, response, IsSuccessStatusCode(status_code.ValueInt64()));
}

std::unique_ptr<function::Function> NewIsHTTPSuccessFunction() {
  return std::make_unique<IsHTTPSuccessFunction>();
}

}  // namespace provider
