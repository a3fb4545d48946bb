/*
 * Implements the provider function "regex". The definition declares two string parameters and a
 * boolean return; Run reads both arguments, hands them to RegexMatches and stores either its
 * answer or its error message in the response.
 */
#include "internal/provider/regex_matches_function.h"

#include <memory>
#include <string>

#include "common/context.h"
#include "common/result.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/func_error.h"
#include "framework/function/string_parameter.h"
#include "internal/provider/check_function.h"
#include "internal/provider/check_run.h"
#include "internal/provider/regex_match.h"

namespace provider {

namespace {

function::Definition RegexMatchesDefinition() {
  return function::Definition{
      .Parameters =
          {
              function::StringParameter{
                  .Description = "The regular expression pattern to match against",
                  .Name = "pattern"},
              function::StringParameter{
                  .Description = "The string to match against the regular expression", .Name = "s"},
          },
      .Return = function::BoolReturn{},
      .Summary = "Check if a string matches a regular expression",
  };
}

}  // namespace

class RegexMatchesFunction final : public CheckFunction {
 public:
  // The definition is passed as a function, not as a built value.
  RegexMatchesFunction() : CheckFunction("regex", RegexMatchesDefinition) {}
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

void RegexMatchesFunction::Run(const zestor::Context& ctx, const function::RunRequest& request,
                               function::RunResponse* response) const {
  std::string pattern;
  std::string s;
  // The targets follow the order of the declared parameters, pattern before s; swapping them would
  // search the pattern for the text. After a false return, Run adds nothing to the response.
  if (!ReadKnownArguments(ctx, request, response, &pattern, &s)) return;
  const zestor::Result<bool> matches = RegexMatches(pattern, s);
  if (!matches.ok()) {
    // Returning here keeps *matches from being read when there is no value.
    response->Error = function::NewFuncError(matches.error().Message());
    return;
  }
  SetBoolResult(ctx, response, *matches);
}

// The caller owns the object and sees it only as a function::Function.
std::unique_ptr<function::Function> NewRegexMatchesFunction() {
  return std::make_unique<RegexMatchesFunction>();
}

}  // namespace provider
