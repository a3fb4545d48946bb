// Setting a check's boolean result: the shared known values for a plain
// boolean return, the framework's conversion for any other.
#include "internal/provider/check_run.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/types/basetypes/bool_value.h"
#include "framework/types/basetypes/string_value.h"

namespace provider {
namespace {

// Both booleans are tried because SetBoolResult keeps a separate shared value for each.
TEST(SetBoolResultTest, APlainBooleanResultBecomesTheKnownValueAndClearsTheError) {
  for (bool result : {true, false}) {
    SCOPED_TRACE(result);
    // The response starts with an error so that the test can see it cleared. The unknown Bool
    // matters for its type, which is what selects the shared-value path.
    function::RunResponse response{
        .Error = function::NewFuncError("left over"),
        .Result = function::NewResultData(basetypes::NewBoolUnknown()),
    };
    SetBoolResult(zestor::Context(), &response, result);
    EXPECT_FALSE(response.Error.has_value());
    const auto* value = response.Result.Value().As<basetypes::BoolValue>();
    ASSERT_NE(value, nullptr);
    EXPECT_FALSE(value->IsUnknown());
    EXPECT_FALSE(value->IsNull());
    EXPECT_EQ(value->ValueBool(), result);

    // The same value the conversion of the native bool makes.
    function::ResultData converted = function::NewResultData(basetypes::NewBoolUnknown());
    // This copy takes the conversion path through Set, so the comparison below fails if the shared
    // values ever differ from what the framework makes.
    ASSERT_FALSE(converted.Set(zestor::Context(), result).has_value());
    EXPECT_TRUE(response.Result.Equal(converted));
  }
}

TEST(SetBoolResultTest, AnotherResultTypeGoesThroughTheConversionAndKeepsItsValue) {
  // A String result makes the BoolValue lookup in SetBoolResult return null, so the call has to go
  // through Set, which reports that a bool does not fit.
  function::RunResponse response{
      .Error = std::nullopt,
      .Result = function::NewResultData(basetypes::NewStringValue("kept")),
  };
  SetBoolResult(zestor::Context(), &response, true);
  ASSERT_TRUE(response.Error.has_value());
  EXPECT_NE(response.Error->Text.find("Value Conversion Error"), std::string::npos)
      << response.Error->Text;
  // The failed conversion must leave the earlier value in place, not clear it.
  const auto* value = response.Result.Value().As<basetypes::StringValue>();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->ValueString(), "kept");
}

}  // namespace
}  // namespace provider
