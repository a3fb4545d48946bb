/*
 * Decides whether one text argument is an IPv6 prefix and offers that check to the framework as
 * "cidrv6". The constructor hands the name and CIDRv6Definition to CheckFunction, and Run reads
 * the argument and sends IsCIDRv6's answer out. The header declares just the factory, so other
 * code reaches the class as a function::Function.
 */
#include "internal/provider/cidrv6_function.h"

#include <memory>
#include <string>

#include "common/context.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_function.h"
#include "internal/provider/check_run.h"
#include "internal/provider/ip_prefix.h"

namespace provider {

namespace {

function::Definition CIDRv6Definition() {
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The string to check", .Name = "prefix"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string is a valid CIDR notation (IPv6)",
  };
}

}  // namespace

class CIDRv6Function final : public CheckFunction {
 public:
  CIDRv6Function() : CheckFunction("cidrv6", CIDRv6Definition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void CIDRv6Function::Run(const zestor::Context& ctx, const function::RunRequest& request,
                         function::RunResponse* response) const {
  std::string prefix;
  // When this returns false, Run ends without setting a result, and prefix must not be used.
  if (!ReadKnownArguments(ctx, request, response, &prefix)) return;
  SetBoolResult(ctx, response, IsCIDRv6(prefix));
}

std::unique_ptr<function::Function> NewCIDRv6Function() {
  return std::make_unique<CIDRv6Function>();
}

}  // namespace provider
