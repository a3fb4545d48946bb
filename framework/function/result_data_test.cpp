/*
 * Tests how ResultData replaces, keeps and compares its value. Set takes the target type from the
 * value held at that moment, so the starting value decides which natives it accepts. The cases
 * cover conversions that succeed, one that fails and a holder with no value at all.
 */
#include "framework/function/result_data.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "framework/types/basetypes/bool_value.h"
#include "framework/types/basetypes/string_value.h"

namespace function {
namespace {

TEST(ResultDataTest, SetReplacesTheValueWithOneOfTheSameType) {
  ResultData result(basetypes::NewBoolUnknown());
  EXPECT_EQ(result.Set(zestor::Context(), true), std::nullopt);
  EXPECT_TRUE(result.Value()->Equal(basetypes::NewBoolValue(true)));
  EXPECT_EQ(result.Set(zestor::Context(), basetypes::NewBoolValue(false)), std::nullopt);
  EXPECT_TRUE(result.Value()->Equal(basetypes::NewBoolValue(false)));
  // An empty optional becomes a null of the held type, so the holder still has a value afterwards.
  EXPECT_EQ(result.Set(zestor::Context(), std::optional<bool>()), std::nullopt);
  EXPECT_TRUE(result.Value()->Equal(basetypes::NewBoolNull()));
}

TEST(ResultDataTest, FailedSetKeepsThePreviousValue) {
  ResultData result(basetypes::NewBoolUnknown());
  const std::optional<FuncError> error = result.Set(zestor::Context(), std::string("yes"));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->FunctionArgument, std::nullopt);
  // A search fixed at position 0 makes this a prefix test.
  EXPECT_EQ(error->Text.rfind("Value Conversion Error: ", 0), 0u) << error->Text;
  EXPECT_TRUE(result.Value()->IsUnknown());
}

TEST(ResultDataTest, SetWithoutAValueFailsInsteadOfCrashing) {
  ResultData result;
  // With nothing stored, Set hands FromValue an absent type, and the conversion reports that as an
  // error.
  const std::optional<FuncError> error = result.Set(zestor::Context(), true);
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->Text.ends_with("\n\nno framework type was given for bool")) << error->Text;
  EXPECT_FALSE(result.Value());
}

TEST(ResultDataTest, Equal) {
  EXPECT_TRUE(ResultData().Equal(ResultData()));
  EXPECT_FALSE(ResultData().Equal(NewResultData(basetypes::NewBoolUnknown())));
  EXPECT_FALSE(NewResultData(basetypes::NewBoolUnknown()).Equal(ResultData()));
  EXPECT_TRUE(NewResultData(basetypes::NewBoolValue(true))
                  .Equal(NewResultData(basetypes::NewBoolValue(true))));
  EXPECT_FALSE(NewResultData(basetypes::NewBoolValue(true))
                   .Equal(NewResultData(basetypes::NewBoolUnknown())));
  // Values of different framework types are unequal, even when they read alike.
  EXPECT_FALSE(NewResultData(basetypes::NewBoolValue(true))
                   .Equal(NewResultData(basetypes::NewStringValue("true"))));
}

}  // namespace
}  // namespace function
