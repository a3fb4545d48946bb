/*
 * Exposes the IPv4-only prefix check as a provider function. It follows the same path as the check
 * for both families, from one string argument to a stored Bool, and differs in its name, its
 * summary and the predicate Run calls.
 */
#include "internal/provider/cidrv4_function.h"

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

function::Definition CIDRv4Definition() {
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The string to check", .Name = "prefix"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string is a valid CIDR notation (IPv4)",
  };
}

}  // namespace

class CIDRv4Function final : public CheckFunction {
 public:
  // The base keeps only a view of the name, which a string literal satisfies because it lives as
  // long as the program.
  CIDRv4Function() : CheckFunction("cidrv4", CIDRv4Definition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void CIDRv4Function::Run(const zestor::Context& ctx, const function::RunRequest& request,
                         function::RunResponse* response) const {
  std::string prefix;
  if (!ReadKnownArguments(ctx, request, response, &prefix)) return;
  // Reached only with a known string; a text IsCIDRv4 refuses gives false.
  SetBoolResult(ctx, response, IsCIDRv4(prefix));
}

std::unique_ptr<function::Function> NewCIDRv4Function() {
  return std::make_unique<CIDRv4Function>();
}

}  // namespace provider
