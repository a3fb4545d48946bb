/*
 * Compares a timestamp text with the system clock and reports the outcome as the function
 * "expired". Run reads the single argument, then leaves both the parsing and the comparison to
 * IsExpired.
 */
#include "internal/provider/expired_function.h"

#include <memory>
#include <string>

#include "common/context.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_function.h"
#include "internal/provider/check_run.h"
#include "internal/provider/rfc3339_timestamp.h"

namespace provider {

namespace {

function::Definition ExpiredDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The string to check", .Name = "timestamp"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a timestamp in RFC3339 format is expired",
  };
}

}  // namespace

class ExpiredFunction final : public CheckFunction {
 public:
  ExpiredFunction() : CheckFunction("expired", ExpiredDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void ExpiredFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                          function::RunResponse* response) const {
  std::string timestamp;
  if (!ReadKnownArguments(ctx, request, response, &timestamp)) return;
  // The clock is obtained here, on each call, and not stored in the object. The answer therefore
  // depends on when Run is called: the same timestamp can give false now and true later, so a
  // result must not be kept for reuse.
  SetBoolResult(ctx, response, IsExpired(timestamp, SystemClock()));
}

std::unique_ptr<function::Function> NewExpiredFunction() {
  return std::make_unique<ExpiredFunction>();
}

}  // namespace provider
