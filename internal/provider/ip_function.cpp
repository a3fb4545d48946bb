#include "internal/provider/ip_function.h"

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

function::Definition IPDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The string to check", .Name = "ip_address"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string is a valid IP address (IPv4 or IPv6)",
  };
}

}  // namespace

class IPFunction final : public CheckFunction {
 public:
  IPFunction() : CheckFunction("ip", IPDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void IPFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                     function::RunResponse* response) const {
  std::string address;
  if (!ReadKnownArguments(ctx, request, response, &address)) return;
  SetBoolResult(ctx, response, IsIP(address));
}

std::unique_ptr<function::Function> NewIPFunction() { return std::make_unique<IPFunction>(); }

}  // namespace provider
