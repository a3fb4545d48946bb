/*
 * Answers whether a list of strings holds a given string, as the function "contains".
 * ContainsDefinition declares the list and then the element, and Run reads both into local
 * variables in that order, searches, and reports a bool. Run is const and keeps its data in
 * locals, so one call leaves nothing behind for the next.
 */
#include "internal/provider/contains_function.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/context.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/list_parameter.h"
#include "framework/function/string_parameter.h"
#include "framework/types/basetypes/string_type.h"
#include "internal/provider/check_function.h"
#include "internal/provider/check_run.h"

namespace provider {

namespace {

function::Definition ContainsDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::ListParameter{.ElementType = basetypes::StringType{},
                                      .Description = "The list to check",
                                      .Name = "list"},
              function::StringParameter{.Description = "The element to check", .Name = "element"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether an element is in a list",
  };
}

}  // namespace

class ContainsFunction final : public CheckFunction {
 public:
  ContainsFunction() : CheckFunction("contains", ContainsDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void ContainsFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                           function::RunResponse* response) const {
  std::vector<std::string> list;
  std::string element;
  if (!ReadKnownArguments(ctx, request, response, &list, &element)) return;
  // The search runs from the front and stops at the first match, so duplicates do not change the
  // answer. An empty list gives false, since find then returns end(). Case counts: "B" is not
  // found in {"a", "b"}.
  SetBoolResult(ctx, response, std::find(list.begin(), list.end(), element) != list.end());
}

std::unique_ptr<function::Function> NewContainsFunction() {
  return std::make_unique<ContainsFunction>();
}

}  // namespace provider
