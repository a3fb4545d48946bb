/*
 * Serves the "valid_yaml" check: Run reads one string and turns the verdict of IsValidYAML into
 * the bool result. Definition must keep declaring exactly the one string that Run reads. The
 * object holds no state.
 */
#include "internal/provider/valid_yaml_function.h"

#include <memory>
#include <string>

#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_run.h"
#include "internal/provider/yaml_validity.h"

namespace provider {

void ValidYAMLFunction::Metadata(const zestor::Context& /*ctx*/,
                                 const function::MetadataRequest& /*request*/,
                                 function::MetadataResponse* response) const {
  response->Name = "valid_yaml";
}

void ValidYAMLFunction::Definition(const zestor::Context& /*ctx*/,
                                   const function::DefinitionRequest& /*request*/,
                                   function::DefinitionResponse* response) const {
  response->Definition = function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The YAML string to check", .Name = "yaml"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string is valid YAML",
  };
}

void ValidYAMLFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                            function::RunResponse* response) const {
  std::string yaml;
  if (!ReadKnownArguments(ctx, request, response, &yaml)) return;
  // The text "a: 1" gives true. "[1]" gives false although it is well-formed YAML, because the
  // root is a sequence, and "a: 1" followed by a line "a: 2" gives false for the repeated key.
  SetBoolResult(ctx, response, IsValidYAML(yaml));
}

std::unique_ptr<function::Function> NewValidYAMLFunction() {
  return std::make_unique<ValidYAMLFunction>();
}

}  // namespace provider
