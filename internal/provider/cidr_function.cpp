/*
 * Exposes the check for address prefixes of either IP family as a provider function. The base
 * class answers the name and definition queries; Run fetches the single string and hands it to
 * IsCIDR, which makes the whole decision.
 */
#include "internal/provider/cidr_function.h"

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

function::Definition CIDRDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The string to check", .Name = "prefix"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string is a valid CIDR notation (IPv4 or IPv6)",
  };
}

}  // namespace

class CIDRFunction final : public CheckFunction {
 public:
  CIDRFunction() : CheckFunction("cidr", CIDRDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void CIDRFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                       function::RunResponse* response) const {
  std::string prefix;
  // On false the response already carries the error, so Run must return without storing a result
  // computed from an unread string.
  if (!ReadKnownArguments(ctx, request, response, &prefix)) return;
  // A text that IsCIDR rejects is an ordinary false result, not a function error.
  SetBoolResult(ctx, response, IsCIDR(prefix));
}

std::unique_ptr<function::Function> NewCIDRFunction() { return std::make_unique<CIDRFunction>(); }

}  // namespace provider
