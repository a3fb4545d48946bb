// The numeric comparisons through the framework's call path. Numbers travel
// in every form the host uses (small integers, 64-bit integers, 64-bit floats
// and decimal strings), so any rounding on the way shows up as a wrong result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/provider/check_test_call.h"

namespace provider {
namespace {

using calltest::CallCheckFunction;
using calltest::IntegerArgument;
using calltest::MsgPackArgument;
using calltest::NumberTextArgument;
using calltest::StringArgument;

// Raw MessagePack numbers, so the wire form is fixed whatever the writer does.
const std::string kFloat1 = std::string("\xcb\x3f\xf0\x00\x00\x00\x00\x00\x00", 9);          // 1.0
// The explicit length 9 is needed because the bytes include zeros, at which a plain C string would
// end. 0xcb marks a 64-bit float, and its eight bytes follow with the highest first.
const std::string kFloatHalf = std::string("\xcb\x3f\xe0\x00\x00\x00\x00\x00\x00", 9);       // 0.5
const std::string kFloatMinusHalf = std::string("\xcb\xbf\xe0\x00\x00\x00\x00\x00\x00", 9);  // -0.5
// Only the sign bit is set, so this must compare equal to plain zero.
const std::string kFloatMinusZero = std::string("\xcb\x80\x00\x00\x00\x00\x00\x00\x00", 9);
const std::string kFloatPlusInf = std::string("\xcb\x7f\xf0\x00\x00\x00\x00\x00\x00", 9);
const std::string kFloatMinusInf = std::string("\xcb\xff\xf0\x00\x00\x00\x00\x00\x00", 9);
// The nearest double lies slightly above one tenth, which lets the equality cases tell it from the
// decimal text 0.1.
const std::string kFloatTenth =
    std::string("\xcb\x3f\xb9\x99\x99\x99\x99\x99\x9a", 9);  // 0.1 as a double
// 2^53 and 2^53 + 1 as uint 64, and 2^53 + 1 as a decimal string.
const std::string kTwoTo53 = std::string("\xcf\x00\x20\x00\x00\x00\x00\x00\x00", 9);
// 2^53 + 1 is the first positive whole number a double cannot hold. Rounded to a double it becomes
// 2^53, so a detour through floating point would make this constant and the one above equal.
const std::string kTwoTo53Plus1 = std::string("\xcf\x00\x20\x00\x00\x00\x00\x00\x01", 9);
// 0xb0 marks a string of 16 bytes, the number of digits here. The literal is split because a hex
// escape takes in every hex digit that follows, so the digits would otherwise be read as part of
// it.
const std::string kTwoTo53Plus1Text =
    "\xb0"
    "9007199254740993";
const std::string kTwoTo53Text =
    "\xb0"
    "9007199254740992";

// The arguments are lower bound, upper bound, then the number to check, and both bounds are
// inclusive.
TEST(NumericFunctionsTest, Between) {
  // The cases at 2^53 catch rounding. With lower bound 2^53 + 1 and number 2^53, doubles would
  // make the two equal and give true instead of false. The value 1e400 is beyond the range of a
  // double, and -1e999999 is still finite, so it lies between the two infinities. Bounds given as
  // 10 and 1 leave no number that fits, not even 10 itself.
  calltest::ExpectCheckResults({
      {"between", {IntegerArgument(1), IntegerArgument(10), IntegerArgument(1)}, true},
      {"between", {IntegerArgument(1), IntegerArgument(10), IntegerArgument(10)}, true},
      {"between", {IntegerArgument(1), IntegerArgument(10), IntegerArgument(5)}, true},
      {"between", {IntegerArgument(1), IntegerArgument(10), MsgPackArgument(kFloatHalf)}, false},
      {"between",
       {IntegerArgument(1), IntegerArgument(10), NumberTextArgument("10.0000001")},
       false},
      {"between", {IntegerArgument(1), IntegerArgument(10), IntegerArgument(0)}, false},
      {"between", {IntegerArgument(1), IntegerArgument(10), IntegerArgument(11)}, false},
      // Bounds are never swapped.
      {"between", {IntegerArgument(10), IntegerArgument(1), IntegerArgument(5)}, false},
      {"between", {IntegerArgument(10), IntegerArgument(1), IntegerArgument(10)}, false},
      {"between", {IntegerArgument(3), IntegerArgument(3), IntegerArgument(3)}, true},
      // Bounds one unit apart at 2^53 stay apart.
      {"between",
       {MsgPackArgument(kTwoTo53Plus1), IntegerArgument(1LL << 60), MsgPackArgument(kTwoTo53)},
       false},
      {"between",
       {MsgPackArgument(kTwoTo53), MsgPackArgument(kTwoTo53), MsgPackArgument(kTwoTo53Plus1Text)},
       false},
      {"between",
       {NumberTextArgument("-1e400"), NumberTextArgument("1e400"), NumberTextArgument("1e399")},
       true},
      {"between",
       {MsgPackArgument(kFloatMinusInf), MsgPackArgument(kFloatPlusInf),
        NumberTextArgument("-1e999999")},
       true},
      {"between",
       {MsgPackArgument(kFloatPlusInf), MsgPackArgument(kFloatPlusInf),
        MsgPackArgument(kFloatPlusInf)},
       true},
      {"between", {MsgPackArgument(kFloatMinusZero), IntegerArgument(0), IntegerArgument(0)}, true},
  });
}

TEST(NumericFunctionsTest, Comparisons) {
  // The name describes the second argument: greater with 5 and 6 asks whether 6 > 5. As doubles,
  // 1e400 and 1e401 would both become infinity and greater would give false, so the expected true
  // needs wider numbers. A finite 1e999999 stays below positive infinity, while infinity equals
  // itself. An integer 1 and a float 1.0 are equal, as the value counts and not its wire form.
  calltest::ExpectCheckResults({
      // compare_against first, number second.
      {"greater", {IntegerArgument(5), IntegerArgument(6)}, true},
      {"greater", {IntegerArgument(6), IntegerArgument(5)}, false},
      {"greater", {IntegerArgument(5), IntegerArgument(5)}, false},
      {"greater_or_equal", {IntegerArgument(5), IntegerArgument(5)}, true},
      {"greater_or_equal", {IntegerArgument(5), IntegerArgument(4)}, false},
      {"greater_or_equal", {IntegerArgument(5), IntegerArgument(6)}, true},
      {"less", {IntegerArgument(5), IntegerArgument(5)}, false},
      {"less", {IntegerArgument(6), IntegerArgument(5)}, true},
      {"less", {IntegerArgument(5), IntegerArgument(6)}, false},
      {"less_or_equal", {IntegerArgument(5), IntegerArgument(5)}, true},
      {"less_or_equal", {IntegerArgument(5), IntegerArgument(6)}, false},
      {"less_or_equal", {IntegerArgument(6), IntegerArgument(5)}, true},
      {"greater", {MsgPackArgument(kTwoTo53), MsgPackArgument(kTwoTo53Plus1)}, true},
      {"less", {MsgPackArgument(kTwoTo53Plus1Text), MsgPackArgument(kTwoTo53)}, true},
      {"greater", {NumberTextArgument("1e400"), NumberTextArgument("1e401")}, true},
      {"greater", {MsgPackArgument(kFloatPlusInf), NumberTextArgument("1e999999")}, false},
      {"less", {MsgPackArgument(kFloatMinusInf), NumberTextArgument("-1e999999")}, false},
      {"equal", {IntegerArgument(1), MsgPackArgument(kFloat1)}, true},
      {"not_equal", {IntegerArgument(1), MsgPackArgument(kFloat1)}, false},
      {"equal", {MsgPackArgument(kTwoTo53), MsgPackArgument(kTwoTo53Plus1)}, false},
      {"not_equal", {MsgPackArgument(kTwoTo53), MsgPackArgument(kTwoTo53Plus1)}, true},
      {"equal", {MsgPackArgument(kTwoTo53Text), MsgPackArgument(kTwoTo53Plus1Text)}, false},
      {"equal", {MsgPackArgument(kTwoTo53Text), MsgPackArgument(kTwoTo53)}, true},
      // 0.1 read at full precision is not the double nearest to it.
      {"equal", {NumberTextArgument("0.1"), NumberTextArgument("0.1")}, true},
      {"equal", {NumberTextArgument("0.1"), MsgPackArgument(kFloatTenth)}, false},
      {"not_equal", {NumberTextArgument("0.1"), MsgPackArgument(kFloatTenth)}, true},
      {"equal", {MsgPackArgument(kFloatMinusZero), IntegerArgument(0)}, true},
      {"equal", {MsgPackArgument(kFloatPlusInf), MsgPackArgument(kFloatPlusInf)}, true},
      {"equal", {MsgPackArgument(kFloatPlusInf), MsgPackArgument(kFloatMinusInf)}, false},
  });
}

// Zero is neither positive nor negative, whichever sign its float form carries.
TEST(NumericFunctionsTest, Sign) {
  // The tiny value -1e-999999 would shrink to zero in a double and no longer count as negative, so
  // its row shows that the exponent survives decoding.
  calltest::ExpectCheckResults({
      {"positive", {IntegerArgument(0)}, false},
      {"negative", {IntegerArgument(0)}, false},
      {"positive", {MsgPackArgument(kFloatMinusZero)}, false},
      {"negative", {MsgPackArgument(kFloatMinusZero)}, false},
      {"negative", {MsgPackArgument(kFloatMinusHalf)}, true},
      {"positive", {MsgPackArgument(kFloatMinusHalf)}, false},
      {"positive", {NumberTextArgument("1e-300")}, true},
      {"negative", {NumberTextArgument("-1e-999999")}, true},
      {"positive", {IntegerArgument(1)}, true},
      {"negative", {IntegerArgument(-1)}, true},
      {"positive", {MsgPackArgument(kFloatPlusInf)}, true},
      {"negative", {MsgPackArgument(kFloatMinusInf)}, true},
  });
}

// A number argument that does not decode fails before the function runs,
// naming the argument's position.
TEST(NumericFunctionsTest, UndecodableNumberNamesItsPosition) {
  // The text ten arrives as a proper string but cannot be read as a number. It is the second
  // argument, and positions count from zero, hence the 1 expected below.
  const calltest::CallOutcome outcome =
      CallCheckFunction("between", {IntegerArgument(1), StringArgument("ten"), IntegerArgument(5)});
  // ASSERT rather than EXPECT, since the lines below dereference the error and must not run when
  // there is none.
  ASSERT_TRUE(outcome.error.has_value());
  EXPECT_EQ(outcome.error->FunctionArgument, 1);
  EXPECT_NE(outcome.error->Text.find("Unable to unmarshal DynamicValue at position 1"),
            std::string::npos)
      << outcome.error->Text;
  // A failed call carries the error alone, with no boolean beside it.
  EXPECT_FALSE(outcome.result.has_value());
}

}  // namespace
}  // namespace provider
