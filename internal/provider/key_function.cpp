/*
 * Answers whether a map of strings holds a given key. The factory hands out a KeyFunction, whose
 * constructor gives CheckFunction its name and definition builder; Run reads the arguments, looks
 * up the key and stores a boolean.
 */
#include "internal/provider/key_function.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/context.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/map_parameter.h"
#include "framework/function/string_parameter.h"
#include "framework/types/basetypes/string_type.h"
#include "internal/provider/check_function.h"
#include "internal/provider/check_run.h"

namespace provider {

namespace {

// Run lists its targets in this same order, key then map, so change both together.
function::Definition KeyDefinition() {
  return function::Definition{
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

}  // namespace

class KeyFunction final : public CheckFunction {
 public:
  KeyFunction() : CheckFunction("key", KeyDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void KeyFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                      function::RunResponse* response) const {
  std::string key;
  std::optional<std::map<std::string, std::string>> map;
  if (!ReadKnownArguments(ctx, request, response, &key, &map)) return;
  // The has_value test must come first, since an empty optional has no map to search; it gives
  // false. Only the key counts: {"a": ""} gives true for "a" and false for "A".
  SetBoolResult(ctx, response, map.has_value() && map->contains(key));
}

std::unique_ptr<function::Function> NewKeyFunction() { return std::make_unique<KeyFunction>(); }

}  // namespace provider
