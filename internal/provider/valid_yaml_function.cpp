/*
 * Implements the provider function "valid_yaml". The definition declares one string parameter and
 * a boolean return; Run reads the argument, asks IsValidYAML about it and stores the answer in the
 * response.
 */
#include "internal/provider/valid_yaml_function.h"

#include <memory>
#include <string>

#include "common/context.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_function.h"
#include "internal/provider/check_run.h"
#include "internal/provider/yaml_validity.h"

namespace provider {

namespace {

function::Definition ValidYAMLDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The YAML string to check", .Name = "yaml"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string is valid YAML",
  };
}

}  // namespace

class ValidYAMLFunction final : public CheckFunction {
 public:
  // Passes the name and the definition function, which is not called here.
  ValidYAMLFunction() : CheckFunction("valid_yaml", ValidYAMLDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void ValidYAMLFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                            function::RunResponse* response) const {
  std::string yaml;
  // A false return ends the call without a result from Run, so a missing verdict stays distinct
  // from the verdict false.
  if (!ReadKnownArguments(ctx, request, response, &yaml)) return;
  // Malformed text is an ordinary outcome here: it sets false and no error.
  SetBoolResult(ctx, response, IsValidYAML(yaml));
}

// The returned pointer is the sole owner of the new object.
std::unique_ptr<function::Function> NewValidYAMLFunction() {
  return std::make_unique<ValidYAMLFunction>();
}

}  // namespace provider
