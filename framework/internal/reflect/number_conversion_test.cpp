/*
 * Checks which numbers each native numeric kind accepts, and what value comes out, by driving
 * NumberToNative with decimal texts. Two tables pair a text with the expected verdict for each
 * kind, and a loop runs every row through Parse and Fits. Fits reduces the outcome to yes or no,
 * so separate assertions compare converted values, some built with the Number factories instead of
 * from text. The tests share no state and can run in any order.
 */
#include "framework/internal/reflect/number_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace reflect {
namespace {

// A text that fails to parse is recorded as a test failure, and a default Number is returned so
// the remaining rows still run. The ok() test before the dereference keeps a failed result from
// being read.
ovtypes::Number Parse(const std::string& text) {
  auto parsed = ovtypes::Number::Parse(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? *parsed : ovtypes::Number();
}

// Whether NumberToNative<T> accepts the number given as text.
template <typename T>
bool Fits(const std::string& text) {
  return NumberToNative<T>(Parse(text)).has_value();
}

// Rows sit on both sides of each kind's limits, so a bound that is off by one flips a verdict. For
// example, 128 passes ExactInt64 but exceeds the signed char maximum of 127, while unsigned char
// takes it. "200.0" counts as an integer because the value matters, not the spelling; 1.5 is
// refused by every kind.
TEST(NumberToNativeTest, IntegerRanges) {
  struct Case {
    std::string text;
    bool int8, int16, int32, int64, uint8, uint16, uint32, uint64;
  };
  const Case cases[] = {
      {"0", true, true, true, true, true, true, true, true},
      {"-0", true, true, true, true, true, true, true, true},
      {"127", true, true, true, true, true, true, true, true},
      {"128", false, true, true, true, true, true, true, true},
      {"-128", true, true, true, true, false, false, false, false},
      {"-129", false, true, true, true, false, false, false, false},
      {"255", false, true, true, true, true, true, true, true},
      {"256", false, true, true, true, false, true, true, true},
      {"-1", true, true, true, true, false, false, false, false},
      {"32767", false, true, true, true, false, true, true, true},
      {"32768", false, false, true, true, false, true, true, true},
      {"65535", false, false, true, true, false, true, true, true},
      {"65536", false, false, true, true, false, false, true, true},
      {"-32768", false, true, true, true, false, false, false, false},
      {"-32769", false, false, true, true, false, false, false, false},
      {"2147483647", false, false, true, true, false, false, true, true},
      {"2147483648", false, false, false, true, false, false, true, true},
      {"-2147483648", false, false, true, true, false, false, false, false},
      {"-2147483649", false, false, false, true, false, false, false, false},
      {"4294967295", false, false, false, true, false, false, true, true},
      {"4294967296", false, false, false, true, false, false, false, true},
      {"9223372036854775807", false, false, false, true, false, false, false, true},
      {"9223372036854775808", false, false, false, false, false, false, false, true},
      {"-9223372036854775808", false, false, false, true, false, false, false, false},
      {"-9223372036854775809", false, false, false, false, false, false, false, false},
      {"18446744073709551615", false, false, false, false, false, false, false, true},
      {"18446744073709551616", false, false, false, false, false, false, false, false},
      {"1.5", false, false, false, false, false, false, false, false},
      {"200.0", false, true, true, true, true, true, true, true},
      {"Inf", false, false, false, false, false, false, false, false},
      {"-Inf", false, false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Fits<signed char>(c.text), c.int8);
    EXPECT_EQ(Fits<short>(c.text), c.int16);
    EXPECT_EQ(Fits<int>(c.text), c.int32);
    // long and long long are distinct types, so each needs its own instantiation. Sharing the
    // int64 column assumes a 64-bit long.
    EXPECT_EQ(Fits<long>(c.text), c.int64);
    EXPECT_EQ(Fits<long long>(c.text), c.int64);
    EXPECT_EQ(Fits<unsigned char>(c.text), c.uint8);
    EXPECT_EQ(Fits<unsigned short>(c.text), c.uint16);
    EXPECT_EQ(Fits<unsigned int>(c.text), c.uint32);
    EXPECT_EQ(Fits<unsigned long>(c.text), c.uint64);
    EXPECT_EQ(Fits<unsigned long long>(c.text), c.uint64);
  }
}

TEST(NumberToNativeTest, IntegerValues) {
  EXPECT_EQ(NumberToNative<signed char>(Parse("-128")), static_cast<signed char>(-128));
  EXPECT_EQ(NumberToNative<long>(Parse("-9223372036854775808")), INT64_MIN);
  EXPECT_EQ(NumberToNative<unsigned long>(Parse("18446744073709551615")), UINT64_MAX);
  EXPECT_EQ(NumberToNative<int>(ovtypes::Number::FromInt64(-7)), -7);
}

// Acceptance as double means the shortest decimal survives, not that the binary value is exact:
// 0.1 passes, but 9007199254740993 (2^53 + 1) rounds to 9007199254740992 and is refused. float
// adds range checks on top: 1e39 would become infinity and 1e-50 zero, so only double takes them.
TEST(NumberToNativeTest, Floats) {
  struct Case {
    std::string text;
    bool float64, float32;
  };
  const Case cases[] = {
      {"0.5", true, true},
      {"0.1", true, true},
      {"0", true, true},
      {"-0", true, true},
      {"1.7976931348623157e308", true, false},
      {"1e39", true, false},
      {"1e-50", true, false},
      {"1e400", false, false},
      {"1e-400", false, false},
      {"1e300", true, false},
      // Far beyond a double, yet finite: refused without spelling out
      // its 600 million digits.
      {"1e600000000", false, false},
      {"-1e-600000000", false, false},
      {"Inf", true, true},
      {"-Inf", true, true},
      // More significant digits than a double holds.
      {"0.12345678901234567890123", false, false},
      {"9007199254740993", false, false},
      {"9007199254740992", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Fits<double>(c.text), c.float64);
    EXPECT_EQ(Fits<float>(c.text), c.float32);
  }
  EXPECT_EQ(NumberToNative<double>(Parse("0.1")), 0.1);
  // The float result is the nearest float, which differs from the double 0.1, hence the f suffix.
  EXPECT_EQ(NumberToNative<float>(Parse("0.1")), 0.1f);
  EXPECT_TRUE(std::isinf(*NumberToNative<double>(Parse("-Inf"))));
  // A 64-bit integer that a double cannot hold exactly.
  EXPECT_FALSE(NumberToNative<double>(ovtypes::Number::FromUint64(9007199254740993u)));
  EXPECT_EQ(NumberToNative<double>(ovtypes::Number::FromDouble(1.25)), 1.25);
}

}  // namespace
}  // namespace reflect
