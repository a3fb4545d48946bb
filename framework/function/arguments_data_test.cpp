#include "framework/function/arguments_data.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/function/test_fakes.h"
#include "framework/types/basetypes/bool_value.h"
#include "framework/types/basetypes/dynamic_value.h"
#include "framework/types/basetypes/int64_value.h"
#include "framework/types/basetypes/list_value.h"
#include "framework/types/basetypes/number_value.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/string_value.h"
#include "framework/types/basetypes/test_values.h"
#include "protocol/ovtypes/number.h"

namespace function {
namespace {

using basetypes::testing::Num;

// The expected texts are written out here because the constants in the implementation sit in an
// unnamed namespace. A change of wording there has to be repeated here.
const std::string T1 =
    "Invalid Argument Data Usage: When attempting to fetch argument data during the function "
    "call, the provider code incorrectly attempted to read argument data. This is always an issue "
    "in the provider code and should be reported to the provider developers.\n\nFunction does not "
    "have argument data.";
const std::string kCountPrefix =
    "Invalid Argument Data Usage: When attempting to fetch argument data during the function "
    "call, the provider code incorrectly attempted to read argument data. The Get call requires "
    "all parameters and the final variadic parameter, if implemented, to be in the targets. This "
    "is always an error in the provider code and should be reported to the provider "
    "developers.\n\n";
const std::string kPositionPrefix =
    "Invalid Argument Data Position: When attempting to fetch argument data during the function "
    "call, the provider code attempted to read a non-existent argument position. Function "
    "argument positions are 0-based and any final variadic parameter is represented as one "
    "argument position with a tuple where each element type matches the parameter data type. "
    "This is always an error in the provider code and should be reported to the provider "
    "developers.\n\n";
// Names the type of the fake value, so it fits failures of that fake only. It stops before the
// optional "Position" line, which lets both the Get and the GetArgument form be built from it.
const std::string kConversion =
    "Argument Value Conversion Error: An unexpected error was encountered converting a "
    "testing.UnwireableValue to its equivalent Orvane representation. This is always an error in "
    "the provider code and should be reported to the provider developers.\n\n";

// Every call builds new values, so comparing two results exercises value equality and not shared
// handles.
ArgumentsData Three() {
  return NewArgumentsData({basetypes::NewStringValue("text"), basetypes::NewNumberValue(Num("2.5")),
                           basetypes::NewBoolValue(true)});
}

TEST(ArgumentsDataGetTest, ReadsEveryKindOfTarget) {
  const ArgumentsData args = NewArgumentsData(
      {basetypes::NewStringValue("text"), basetypes::NewNumberValue(Num("2.5")),
       basetypes::NewBoolValue(true), basetypes::NewInt64Value(42),
       basetypes::NewListValueMust(basetypes::StringType(), {basetypes::NewStringValue("a"),
                                                             basetypes::NewStringValue("b")}),
       basetypes::NewStringNull()});
  std::string text;
  ovtypes::Number number;
  bool flag = false;
  basetypes::Int64Value int_value;
  std::vector<std::string> list;
  // Starts out filled, so that an empty optional afterwards proves the null argument was written
  // to it.
  std::optional<std::string> absent = "previous";
  EXPECT_EQ(args.Get(zestor::Context(), &text, &number, &flag, &int_value, &list, &absent),
            std::nullopt);
  EXPECT_EQ(text, "text");
  EXPECT_EQ(number.Compare(Num("2.5")), 0);
  EXPECT_TRUE(flag);
  EXPECT_EQ(int_value.ValueInt64(), 42);
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(absent, std::nullopt);
}

TEST(ArgumentsDataGetTest, DynamicArgumentsKeepNullAndTheirValue) {
  const ArgumentsData args = NewArgumentsData(
      {basetypes::NewDynamicNull(), basetypes::NewDynamicValue(basetypes::NewStringValue("x"))});
  // Starts as unknown, so that IsNull can hold only if the read replaced it.
  basetypes::DynamicValue null_argument = basetypes::NewDynamicUnknown();
  basetypes::DynamicValue string_argument;
  EXPECT_EQ(args.Get(zestor::Context(), &null_argument, &string_argument), std::nullopt);
  EXPECT_TRUE(null_argument.IsNull());
  EXPECT_TRUE(string_argument.Equal(basetypes::NewDynamicValue(basetypes::NewStringValue("x"))));
}

TEST(ArgumentsDataGetTest, GenericHolderReceivesTheValueUnchanged) {
  const attr::AnyValue original = function::testing::CheckedStringValue("x");
  const ArgumentsData args = NewArgumentsData({original});
  attr::AnyValue held;
  EXPECT_EQ(args.Get(zestor::Context(), &held), std::nullopt);
  // Comparing addresses shows that the handle itself was copied; a trip through the wire form
  // would have produced another object.
  EXPECT_EQ(held.get(), original.get());
  attr::AnyValue one;
  EXPECT_EQ(args.GetArgument(zestor::Context(), 0, &one), std::nullopt);
  EXPECT_EQ(one.get(), original.get());
}

TEST(ArgumentsDataGetTest, NoDataFailsWhateverTheTargets) {
  const ArgumentsData empty;
  std::string text;
  // Zero targets would match zero values, yet this fails too, because Get tests for emptiness
  // before it compares counts.
  EXPECT_EQ(empty.Get(zestor::Context()), NewFuncError(T1));
  EXPECT_EQ(empty.Get(zestor::Context(), &text), NewFuncError(T1));
}

TEST(ArgumentsDataGetTest, TargetCountMismatchWritesNothing) {
  std::string text = "untouched";
  ovtypes::Number number;
  // The first target would fit the string at position 0, but the count check returns before any
  // position is read, so it keeps its text.
  EXPECT_EQ(Three().Get(zestor::Context(), &text, &number),
            NewFuncError(kCountPrefix + "Given targets count: 2, expected targets count: 3"));
  EXPECT_EQ(text, "untouched");
  bool a = false, b = false, c = false, d = false;
  EXPECT_EQ(Three().Get(zestor::Context(), &a, &b, &c, &d),
            NewFuncError(kCountPrefix + "Given targets count: 4, expected targets count: 3"));
  // An empty target list against three values reaches the count error, not the no-data error,
  // which depends on the values alone.
  EXPECT_EQ(Three().Get(zestor::Context()),
            NewFuncError(kCountPrefix + "Given targets count: 0, expected targets count: 3"));
}

TEST(ArgumentsDataGetTest, EveryPositionIsAttemptedAndErrorsJoin) {
  // Position 0 cannot become a wire value, position 1 does not fit its target,
  // position 2 still gets read.
  const ArgumentsData args =
      NewArgumentsData({function::testing::UnwireableValue(),
                        basetypes::NewStringValue("not a number"), basetypes::NewBoolValue(true)});
  bool first = false;
  // The 7 is a marker: the string at position 1 cannot become an integer, and the failed
  // conversion must leave it in place.
  int64_t second = 7;
  bool third = false;
  const std::optional<FuncError> error = args.Get(zestor::Context(), &first, &second, &third);
  ASSERT_TRUE(error.has_value());
  // The joined error keeps position 0 from the first failure, even though a second one was folded
  // in.
  EXPECT_EQ(error->FunctionArgument, 0);
  const std::string first_text = kConversion + "Position: 0\nError: no wire form";
  // The extra character is the newline that joins the two errors. Requiring a longer text first
  // makes sure something follows it.
  ASSERT_GT(error->Text.size(), first_text.size() + 1);
  EXPECT_EQ(error->Text.substr(0, first_text.size() + 1), first_text + "\n");
  // Only the heading of the second error is checked, since its details are worded outside
  // ArgumentsData.
  EXPECT_NE(error->Text.find("Value Conversion Error: "), std::string::npos) << error->Text;
  EXPECT_EQ(second, 7);
  // Shows that the two earlier failures did not stop the reading at position 2.
  EXPECT_TRUE(third);
}

TEST(ArgumentsDataGetTest, NullAndUnknownIntoPlainTargetsFailWithoutPosition) {
  struct Case {
    const char* name;
    attr::AnyValue value;
  };
  const std::vector<Case> cases = {
      {"null", basetypes::NewBoolNull()},
      {"unknown", basetypes::NewBoolUnknown()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as true, so a failed read that reset the target to false would be noticed.
    bool target = true;
    const std::optional<FuncError> error =
        NewArgumentsData({c.value}).Get(zestor::Context(), &target);
    ASSERT_TRUE(error.has_value());
    // Null and unknown do pass the wire conversion. It is the later step into a plain bool that
    // refuses them, and its error names no argument.
    EXPECT_EQ(error->FunctionArgument, std::nullopt);
    // Searching backwards from index 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(error->Text.rfind("Value Conversion Error: ", 0), 0u) << error->Text;
    EXPECT_TRUE(target);
  }
  // A framework value class takes null and unknown as they are.
  basetypes::BoolValue holder = basetypes::NewBoolValue(true);
  EXPECT_EQ(NewArgumentsData({basetypes::NewBoolUnknown()}).Get(zestor::Context(), &holder),
            std::nullopt);
  EXPECT_TRUE(holder.IsUnknown());
}

// ReadInto tests the pointer before asking whether the target is a generic holder. A null AnyValue
// pointer therefore takes the same route as the other two, through the wire form into
// reflect::Into, which refuses it with an error.
TEST(ArgumentsDataGetTest, NullTargetPointerIsAnErrorNotACrash) {
  std::string* none = nullptr;
  attr::AnyValue* no_holder = nullptr;
  ovtypes::Number* no_number = nullptr;
  const std::optional<FuncError> error = Three().Get(zestor::Context(), none, no_number, no_holder);
  ASSERT_TRUE(error.has_value());
  // One refusal per target, joined.
  size_t count = 0;
  // Each search resumes one character after the last hit, so every occurrence is counted once and
  // the loop ends when none is left.
  for (size_t at = error->Text.find("target must be a pointer"); at != std::string::npos;
       at = error->Text.find("target must be a pointer", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 3u) << error->Text;
}

TEST(ArgumentsDataGetArgumentTest, Positions) {
  const ArgumentsData two =
      NewArgumentsData({basetypes::NewStringValue("a"), basetypes::NewStringValue("b")});
  std::string text;
  EXPECT_EQ(two.GetArgument(zestor::Context(), 1, &text), std::nullopt);
  EXPECT_EQ(text, "b");
  // Position 2 equals the number of values and is the first one out of range.
  EXPECT_EQ(two.GetArgument(zestor::Context(), 2, &text),
            NewArgumentFuncError(
                2, kPositionPrefix + "Given argument position: 2, last argument position: 1"));
  // A negative position is refused before the cast to an unsigned index and appears in the message
  // with its sign.
  EXPECT_EQ(two.GetArgument(zestor::Context(), -1, &text),
            NewArgumentFuncError(
                -1, kPositionPrefix + "Given argument position: -1, last argument position: 1"));
  // With no values the range is not examined: the no-data text comes back, tied to the requested
  // position 3. Get reports the same text without a position.
  EXPECT_EQ(ArgumentsData().GetArgument(zestor::Context(), 3, &text), NewArgumentFuncError(3, T1));
  // Still the value of the one successful read; none of the three refused calls touched the
  // target.
  EXPECT_EQ(text, "b");
}

TEST(ArgumentsDataGetArgumentTest, ConversionErrorsCarryNoPositionLine) {
  const ArgumentsData args = NewArgumentsData({function::testing::UnwireableValue()});
  bool target = false;
  EXPECT_EQ(args.GetArgument(zestor::Context(), 0, &target),
            NewArgumentFuncError(0, kConversion + "Error: no wire form"));
  // Errors of Into carry no position.
  const ArgumentsData text_arg = NewArgumentsData({basetypes::NewStringValue("x")});
  const std::optional<FuncError> error = text_arg.GetArgument(zestor::Context(), 0, &target);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->FunctionArgument, std::nullopt);
  EXPECT_TRUE(
      error->Text.ends_with("\n\ncan't unmarshal ovtypes.String into bool*, expected boolean"))
      << error->Text;
}

TEST(ArgumentsDataTest, Equal) {
  EXPECT_TRUE(Three().Equal(Three()));
  EXPECT_TRUE(ArgumentsData().Equal(NewArgumentsData({})));
  // Lists of different length are unequal before any element is compared.
  EXPECT_FALSE(Three().Equal(ArgumentsData()));
  EXPECT_FALSE(NewArgumentsData({basetypes::NewStringValue("a")})
                   .Equal(NewArgumentsData({basetypes::NewStringValue("b")})));
  // Null and unknown are different states, even though neither holds a string.
  EXPECT_FALSE(NewArgumentsData({basetypes::NewStringNull()})
                   .Equal(NewArgumentsData({basetypes::NewStringUnknown()})));
  // A present value against an absent handle is decided by presence alone, without dereferencing
  // the absent one.
  EXPECT_FALSE(NewArgumentsData({basetypes::NewStringValue("a")})
                   .Equal(NewArgumentsData({attr::AnyValue()})));
}

}  // namespace
}  // namespace function
