/*
 * Answers whether a text is free of letters other than lowercase ones. Run only fetches the text
 * and stores the answer; the decision itself lies in IsLower, and the constructor supplies the
 * name and definition builder.
 */
#include "internal/provider/lowercased_function.h"

#include <memory>
#include <string>

#include "common/context.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_function.h"
#include "internal/provider/check_run.h"
#include "internal/provider/letter_case.h"

namespace provider {

namespace {

function::Definition LowercasedDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{.Description = "The string to check", .Name = "string"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a string is lowercased",
  };
}

}  // namespace

class LowercasedFunction final : public CheckFunction {
 public:
  LowercasedFunction() : CheckFunction("lowercased", LowercasedDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void LowercasedFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                             function::RunResponse* response) const {
  std::string text;
  // When reading fails, Run returns here without setting a boolean, so the still empty text is not
  // judged; IsLower would pass it.
  if (!ReadKnownArguments(ctx, request, response, &text)) return;
  // Letters decide, not the mere presence of lowercase: "abc 1" and "" give true, "aBc" gives
  // false.
  SetBoolResult(ctx, response, IsLower(text));
}

std::unique_ptr<function::Function> NewLowercasedFunction() {
  return std::make_unique<LowercasedFunction>();
}

}  // namespace provider
