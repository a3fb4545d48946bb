// A function written the way check functions are: Get all arguments, stop on
// an error, compute, Set the result.
#include "framework/function/function.h"

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "framework/function/bool_return.h"
#include "framework/function/number_parameter.h"
#include "framework/types/basetypes/bool_value.h"
#include "framework/types/basetypes/number_value.h"
#include "framework/types/basetypes/string_value.h"
#include "framework/types/basetypes/test_values.h"
#include "protocol/ovtypes/number.h"

namespace testfunctions {

// Compares its second argument with its first: position 0 is the threshold and position 1 the
// number tested, so the arguments (1, 2) give true because 2 > 1. Run has to read the arguments in
// the order in which Definition lists the parameters, since they are matched by position.
class GreaterFunction final : public function::Function {
 public:
  void Metadata(const zestor::Context&, const function::MetadataRequest&,
                function::MetadataResponse* response) const override {
    response->Name = "greater";
  }
  void Definition(const zestor::Context&, const function::DefinitionRequest&,
                  function::DefinitionResponse* response) const override {
    response->Definition = function::Definition{
        .Parameters = {function::NumberParameter{.Name = "compare_against"},
                       function::NumberParameter{.Name = "number"}},
        .Return = function::BoolReturn{},
        .Summary = "Checks whether a number is greater than a given number",
    };
  }
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override {
    ovtypes::Number compare_against;
    ovtypes::Number number;
    // Folding into the existing error keeps one that is already present; when both sides are
    // absent the result stays absent, which means success.
    response->Error = function::ConcatFuncErrors(
        response->Error, request.Arguments.Get(ctx, &compare_against, &number));
    // Leaving before Set keeps the result that the caller placed in the response, here an unknown
    // boolean.
    if (response->Error) return;
    // The sign of Compare decides: equal numbers compare as 0 and so give false.
    response->Error = function::ConcatFuncErrors(
        response->Error, response->Result.Set(ctx, number.Compare(compare_against) > 0));
  }
};

}  // namespace testfunctions

namespace function {
namespace {

using basetypes::testing::Num;

// Stands in for the framework's call sequence: the definition's return builds the starting result,
// and Run then receives a response already holding it. That lets a test tell a result that was set
// from one left untouched.
RunResponse Call(const Function& fn, ArgumentsData arguments) {
  DefinitionResponse definition;
  fn.Definition(zestor::Context(), DefinitionRequest{}, &definition);
  auto [initial, error] = definition.Definition.Return->NewResultData(zestor::Context());
  // A non-fatal check, because the fatal ASSERT macros cannot be used in a function that returns a
  // value.
  EXPECT_EQ(error, std::nullopt);
  RunResponse response{.Error = std::nullopt, .Result = initial};
  fn.Run(zestor::Context(), RunRequest{.Arguments = std::move(arguments)}, &response);
  return response;
}

TEST(FunctionContractTest, SuccessfulRunSetsTheBoolean) {
  const FunctionFactory factory = [] { return std::make_unique<testfunctions::GreaterFunction>(); };
  const std::unique_ptr<Function> fn = factory();
  MetadataResponse metadata;
  fn->Metadata(zestor::Context(), MetadataRequest{}, &metadata);
  EXPECT_EQ(metadata.Name, "greater");
  // Swapping these two values would turn the expected result into false.
  const RunResponse response = Call(*fn, NewArgumentsData({basetypes::NewNumberValue(Num("1")),
                                                           basetypes::NewNumberValue(Num("2"))}));
  EXPECT_EQ(response.Error, std::nullopt);
  EXPECT_TRUE(response.Result.Equal(NewResultData(basetypes::NewBoolValue(true))));
}

TEST(FunctionContractTest, FailureBeforeSetReturnsTheErrorAndAnUnknownResult) {
  const RunResponse response =
      Call(testfunctions::GreaterFunction(),
           NewArgumentsData({basetypes::NewNumberValue(Num("1")), basetypes::NewNumberNull()}));
  // Fatal, because the lines below dereference the optional.
  ASSERT_TRUE(response.Error.has_value());
  // The conversion error names no argument position, even though only the second argument is null.
  EXPECT_EQ(response.Error->FunctionArgument, std::nullopt);
  // The second argument is null and the function reads it into a plain number.
  EXPECT_TRUE(response.Error->Text.starts_with("Value Conversion Error: "));
  EXPECT_NE(response.Error->Text.find("\n\nReceived null value, however the target type cannot "
                                      "handle null values."),
            std::string::npos)
      << response.Error->Text;
  // Still the starting value from Call, as Run returned before reaching Set.
  EXPECT_TRUE(response.Result.Equal(NewResultData(basetypes::NewBoolUnknown())));
}

TEST(FunctionContractTest, TypeNameDefaultsToTheClassName) {
  // The expected text includes the namespace, so moving or renaming the class changes it.
  EXPECT_EQ(testfunctions::GreaterFunction().TypeName(), "testfunctions::GreaterFunction");
}

}  // namespace
}  // namespace function
