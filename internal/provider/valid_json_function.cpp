/*
 * Serves the "valid_json" check: one string goes in, and the bool that IsValidJSON returns for it
 * comes out. Definition describes the call and Run carries it out, so a parameter added to one
 * needs its counterpart in the other. No state is held between calls.
 */
#include "internal/provider/valid_json_function.h"

#include <memory>
#include <string>

#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_run.h"
#include "internal/provider/json_validity.h"

namespace provider {

void ValidJSONFunction::Metadata(const zestor::Context& /*ctx*/,
                                 const function::MetadataRequest& /*request*/,
                                 function::MetadataResponse* response) const {
  response->Name = "valid_json";
}

void ValidJSONFunction::Definition(const zestor::Context& /*ctx*/,
                                   const function::DefinitionRequest& /*request*/,
                                   function::DefinitionResponse* response) const {
  response->Definition = function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The JSON string to check", .Name = "json"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string is valid JSON",
  };
}

void ValidJSONFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                            function::RunResponse* response) const {
  std::string json;
  if (!ReadKnownArguments(ctx, request, response, &json)) return;
  // A malformed text is an ordinary answer here: IsValidJSON returns false and that becomes the
  // result, with no error raised by Run itself.
  SetBoolResult(ctx, response, IsValidJSON(json));
}

std::unique_ptr<function::Function> NewValidJSONFunction() {
  return std::make_unique<ValidJSONFunction>();
}

}  // namespace provider
