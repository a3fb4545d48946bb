#include "internal/provider/ipv4_function.h"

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

function::Definition IPv4Definition() {
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The string to check", .Name = "ip_address"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string is a valid IPv4 address",
  };
}

}  // namespace

class IPv4Function final : public CheckFunction {
 public:
  IPv4Function() : CheckFunction("ipv4", IPv4Definition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void IPv4Function::Run(const zestor::Context& ctx, const function::RunRequest& request,
                       function::RunResponse* response) const {
  std::string address;
  // A false return ends the call before a result is set, so IsIPv4 sees only an address that was
  // read.
  if (!ReadKnownArguments(ctx, request, response, &address)) return;
  SetBoolResult(ctx, response, IsIPv4(address));
}

std::unique_ptr<function::Function> NewIPv4Function() { return std::make_unique<IPv4Function>(); }

}  // namespace provider
