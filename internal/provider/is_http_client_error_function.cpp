#include "internal/provider/is_http_client_error_function.h"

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
bool IsClientErrorStatusCode(int64_t code) {
  // Being in the 400s is not enough: the ranges skip 419, 420, 427, 430, 432 to 450 and everything
  // from 452 up. So 418 and 451 give true, 420 and 499 give false, and zero or a negative code
  // matches no branch. A code added here has to be added as its own comparison or by widening a
  // range.
  return (code >= 400 && code <= 418) || (code >= 421 && code <= 426) || code == 428 ||
         code == 429 || code == 431 || code == 451;
}

function::Definition IsHTTPClientErrorDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::Int64Parameter{.Description = "The HTTP status code to check",
                                       .Name = "status_code"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether an HTTP status code is a client error status code",
  };
}

}  // namespace

class IsHTTPClientErrorFunction final : public CheckFunction {
 public:
  IsHTTPClientErrorFunction() : CheckFunction("http_client_error", IsHTTPClientErrorDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void IsHTTPClientErrorFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                                    function::RunResponse* response) const {
  basetypes::Int64Value status_code;
  if (!ReadKnownArguments(ctx, request, response, &status_code)) return;
  SetBoolResult(ctx, response, IsClientErrorStatusCode(status_code.ValueInt64()));
}

std::unique_ptr<function::Function> NewIsHTTPClientErrorFunction() {
  return std::make_unique<IsHTTPClientErrorFunction>();
}

}  // namespace provider
