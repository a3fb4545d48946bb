/*
 * Answers whether a text occurs among the values of a map of texts: the definition declares both
 * arguments, and Run reads them, scans the map and sets one boolean result.
 */
#include "internal/provider/value_function.h"

#include <algorithm>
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

// Compares values exactly and ignores keys, stopping at the first match: for {"a": "x"}, "x" gives
// true and "a" gives false. An empty map gives false.
bool HoldsValue(const std::map<std::string, std::string>& map, const std::string& value) {
  return std::any_of(map.begin(), map.end(),
                     [&value](const auto& entry) { return entry.second == value; });
}

function::Definition ValueDefinition() {
  // Run reads its arguments in this order, value before map, so reorder both together.
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The value to check", .Name = "value"},
              function::MapParameter{.ElementType = basetypes::StringType{},
                                     .Description = "The map to check",
                                     .Name = "map"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a value exists in a map",
  };
}

}  // namespace

class ValueFunction final : public CheckFunction {
 public:
  ValueFunction() : CheckFunction("value", ValueDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void ValueFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                        function::RunResponse* response) const {
  std::string value;
  std::optional<std::map<std::string, std::string>> map;
  // On false, Run ends without setting a result and uses neither variable.
  if (!ReadKnownArguments(ctx, request, response, &value, &map)) return;
  // The has_value() test must stay first: dereferencing an empty optional is undefined behaviour.
  // An absent map thus gives false, just like an empty one.
  SetBoolResult(ctx, response, map.has_value() && HoldsValue(*map, value));
}

std::unique_ptr<function::Function> NewValueFunction() { return std::make_unique<ValueFunction>(); }

}  // namespace provider
