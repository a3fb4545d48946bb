#include "internal/provider/is_http_server_error_function.h"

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
bool IsServerErrorStatusCode(int64_t code) {
  return (code >= 500 && code <= 508) || code == 510 || code == 511;
}

function::Definition IsHTTPServerErrorDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::Int64Parameter{.Description = "The HTTP status code to check",
                                       .Name = "status_code"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether an HTTP status code is a server error status code",
  };
}

}  // namespace

class IsHTTPServerErrorFunction final : public CheckFunction {
 public:
  IsHTTPServerErrorFunction() : CheckFunction("http_server_error", IsHTTPServerErrorDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void IsHTTPServerErrorFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                                    function::RunResponse* response) const {
  basetypes::Int64Value status_code;
  if (!ReadKnownArguments(ctx, request, response, &status_code)) return;
  SetBoolResult(ctx, response, IsServerErrorStatusCode(status_code.ValueInt64()));
}

std::unique_ptr<function::Function> NewIsHTTPServerErrorFunction() {
  return std::make_unique<IsHTTPServerErrorFunction>();
}

}  // namespace provider
