#include "internal/provider/ipv6_function.h"

#include <memory>
#include <string>

#include "common/context.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_function.h"
#include "internal/provider/check_run.h"
#include "internal/provider/ip_address.h"

namespace provider {

namespace {

function::Definition IPv6Definition() {
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The string to check", .Name = "ip_address"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string is a valid IPv6 address",
  };
}

}  // namespace

class IPv6Function final : public CheckFunction {
 public:
  IPv6Function() : CheckFunction("ipv6", IPv6Definition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void IPv6Function::Run(const zestor::Context& ctx, const function::RunRequest& request,
                       function::RunResponse* response) const {
  std::string address;
  if (!ReadKnownArguments(ctx, request, response, &address)) return;
  SetBoolResult(ctx, response, IsIPv6(address));
}

std::unique_ptr<function::Function> NewIPv6Function() { return std::make_unique<IPv6Function>(); }

}  // namespace provider
