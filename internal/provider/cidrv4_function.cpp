/*
 * Implements the "cidrv4" check, which tells whether a string is an IPv4 address prefix.
 * Definition declares one string parameter and a Bool return, and Run passes the string to
 * IsCIDRv4 and stores the answer.
 */
#include "internal/provider/cidrv4_function.h"

#include <memory>
#include <string>

#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_run.h"
#include "internal/provider/ip_prefix.h"

namespace provider {

void CIDRv4Function::Metadata(const zestor::Context& /*ctx*/,
                              const function::MetadataRequest& /*request*/,
                              function::MetadataResponse* response) const {
  response->Name = "cidrv4";
}

void CIDRv4Function::Definition(const zestor::Context& /*ctx*/,
                                const function::DefinitionRequest& /*request*/,
                                function::DefinitionResponse* response) const {
  response->Definition = function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The string to check", .Name = "prefix"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string is a valid CIDR notation (IPv4)",
  };
}

void CIDRv4Function::Run(const zestor::Context& ctx, const function::RunRequest& request,
                         function::RunResponse* response) const {
  std::string prefix;
  // A null or unknown prefix ends the call with its error already in the response, so it is not
  // judged as if it were an empty string.
  if (!ReadKnownArguments(ctx, request, response, &prefix)) return;
  // Text that IsCIDRv4 rejects gives a plain false, not a function error.
  SetBoolResult(ctx, response, IsCIDRv4(prefix));
}

std::unique_ptr<function::Function> NewCIDRv4Function() {
  return std::make_unique<CIDRv4Function>();
}

}  // namespace provider
