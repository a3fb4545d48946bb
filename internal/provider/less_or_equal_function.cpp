/*
 * Tells whether one number is less than or equal to another. Run reads both as ovtypes::Number and
 * compares them with that type's own Compare, without converting to a built-in type, then stores
 * the bool.
 */
#include "internal/provider/less_or_equal_function.h"

#include <memory>

#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/number_parameter.h"
#include "internal/provider/check_run.h"
#include "protocol/ovtypes/number.h"

namespace provider {

void LessOrEqualFunction::Metadata(const zestor::Context& /*ctx*/,
                                   const function::MetadataRequest& /*request*/,
                                   function::MetadataResponse* response) const {
  response->Name = "less_or_equal";
}

void LessOrEqualFunction::Definition(const zestor::Context& /*ctx*/,
                                     const function::DefinitionRequest& /*request*/,
                                     function::DefinitionResponse* response) const {
  // The bound comes first and the number under test second, so the arguments 5, 3 ask whether 3 <=
  // 5. Run reads them in this same order; swapping them in one place only would reverse the check.
  response->Definition = function::Definition{
      .Parameters =
          {
              function::NumberParameter{.Description = "The number to compare against",
                                        .Name = "compare_against"},
              function::NumberParameter{.Description = "The number to check", .Name = "number"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Checks whether a number is less than or equal to a given number",
  };
}

void LessOrEqualFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                              function::RunResponse* response) const {
  ovtypes::Number compare_against;
  ovtypes::Number number;
  if (!ReadKnownArguments(ctx, request, response, &compare_against, &number)) return;
  // The zero case makes equal numbers pass: 5, 5 gives true, while 5, 7 gives false because 7 is
  // above the bound.
  SetBoolResult(ctx, response, number.Compare(compare_against) <= 0);
}

std::unique_ptr<function::Function> NewLessOrEqualFunction() {
  return std::make_unique<LessOrEqualFunction>();
}

}  // namespace provider
