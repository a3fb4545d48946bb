#include "internal/provider/is_http_redirect_function.h"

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
bool IsRedirectStatusCode(int64_t code) {
  return (code >= 300 && code <= 305) || code == 307 || code == 308;
}

function::Definition IsHTTPRedirectDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::Int64Parameter{.Description = "The HTTP status code to check",
                                       .Name = "status_code"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether an HTTP status code is a redirect status code",
  };
}

}  // namespace

class IsHTTPRedirectFunction final : public CheckFunction {
 public:
  IsHTTPRedirectFunction() : CheckFunction("http_redirect", IsHTTPRedirectDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void IsHTTPRedirectFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                                 function::RunResponse* response) const {
  basetypes::Int64Value status_code;
  if (!ReadKnownArguments(ctx, request, response, &status_code)) return;
  SetBoolResult(ctx, response, IsRedirectStatusCode(status_code.ValueInt64()));
}

std::unique_ptr<function::Function> NewIsHTTPRedirectFunction() {
  return std::make_unique<IsHTTPRedirectFunction>();
}

}  // namespace provider
