/*
 * Answers whether a string argument is an IPv4 address and hands the answer back as a bool.
 * Metadata supplies the name, Definition declares one string parameter and a bool return, and Run
 * reads that argument, applies IsIPv4 to it and stores the outcome. The class adds no fields, so a
 * call works only from its arguments.
 */
#include "internal/provider/ipv4_function.h"

#include <memory>
#include <string>

#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_run.h"
#include "internal/provider/ip_address.h"

namespace provider {

void IPv4Function::Metadata(const zestor::Context& /*ctx*/,
                            const function::MetadataRequest& /*request*/,
                            function::MetadataResponse* response) const {
  response->Name = "ipv4";
}

void IPv4Function::Definition(const zestor::Context& /*ctx*/,
                              const function::DefinitionRequest& /*request*/,
                              function::DefinitionResponse* response) const {
  response->Definition = function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The string to check", .Name = "ip_address"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string is a valid IPv4 address",
  };
}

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
