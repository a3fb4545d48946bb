/*
 * Tells whether a map of strings has a given key. Run reads the key and the map in the order in
 * which Definition declares them, then looks the key up and stores a bool; the value under the key
 * plays no part.
 */
#include "internal/provider/key_function.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/map_parameter.h"
#include "framework/function/string_parameter.h"
#include "framework/types/basetypes/string_type.h"
#include "internal/provider/check_run.h"

namespace provider {

void KeyFunction::Metadata(const zestor::Context& /*ctx*/,
                           const function::MetadataRequest& /*request*/,
                           function::MetadataResponse* response) const {
  response->Name = "key";
}

void KeyFunction::Definition(const zestor::Context& /*ctx*/,
                             const function::DefinitionRequest& /*request*/,
                             function::DefinitionResponse* response) const {
  response->Definition = function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The key to check", .Name = "key"},
              function::MapParameter{.ElementType = basetypes::StringType{},
                                     .Description = "The map to check",
                                     .Name = "map"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a key exists in a map",
  };
}

void KeyFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                      function::RunResponse* response) const {
  std::string key;
  // Optional, so that a map without a value can be told apart from an empty one while reading;
  // both end in false.
  std::optional<std::map<std::string, std::string>> map;
  if (!ReadKnownArguments(ctx, request, response, &key, &map)) return;
  // The has_value test must come first, since using -> on an empty optional is undefined. The
  // lookup is an exact match: "Name" does not find "name".
  SetBoolResult(ctx, response, map.has_value() && map->contains(key));
}

std::unique_ptr<function::Function> NewKeyFunction() { return std::make_unique<KeyFunction>(); }

}  // namespace provider
