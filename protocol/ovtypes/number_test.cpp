/*
 * Checks the parsing, rounding, comparison, conversion and text output of Number against tables of
 * expected results and, for text output, against the standard library. Most tests build a Number
 * from text through MustParse, call the operation under test and compare value, accuracy or text
 * row by row, with SCOPED_TRACE naming the failing row. Long boundary inputs come from helpers
 * that do decimal arithmetic on strings, so the expected values do not depend on the code being
 * tested. The exponent-range tests alter MPFR's per-thread range directly, so they rely on Number
 * operations setting it again before they compute.
 */
#include "protocol/ovtypes/number.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ovtypes {
namespace {

using Accuracy = Number::Accuracy;

// Records a non-fatal failure and returns zero when parsing fails, so the caller's remaining
// checks still run. The quoted text is cut to 80 characters because some tests pass millions of
// digits.
Number MustParse(std::string_view text) {
  auto result = Number::Parse(text);
  if (!result.ok()) {
    ADD_FAILURE() << "Parse(" << text.substr(0, 80) << ") failed: " << result.error().Message();
    return Number();
  }
  return *result;
}

// head, then count copies of fill, then tail. Built by appending: g++ 12 at
// -O3 wrongly reports an overlapping copy (-Wrestrict) for the plain
// `"literal" + std::string(count, fill)` form.
std::string Spelled(std::string_view head, size_t count, char fill, std::string_view tail = {}) {
  // Spelled("0.", 3, '0', "1") gives "0.0001": the fill count is the number of zeros before the
  // tail, so that tail is worth 10^-4.
  std::string out(head);
  out.append(count, fill);
  out.append(tail);
  return out;
}

// The decimal digits of 2^exponent, by repeated doubling.
std::string PowerOfTwoDigits(int exponent) {
  std::string digits = "1";
  for (int i = 0; i < exponent; ++i) {
    int carry = 0;
    // Digits are stored most significant first, so the carry runs from the end to the front: "16"
    // becomes 2 carry 1, then 3, giving "32". The decrement inside the condition lets the unsigned
    // index stop after position 0.
    for (size_t j = digits.size(); j-- > 0;) {
      int d = (digits[j] - '0') * 2 + carry;
      digits[j] = static_cast<char>('0' + d % 10);
      carry = d / 10;
    }
    // The carry is at most 1 (9 * 2 + 1 = 19), so one new leading digit is enough, as when "64"
    // becomes "128".
    if (carry) digits.insert(digits.begin(), static_cast<char>('0' + carry));
  }
  return digits;
}

// The decimal digits plus a small number that does not carry past the last digit.
std::string PlusSmall(std::string digits, int small) {
  // Changes the last character only. The caller must make sure that the digit plus small stays
  // between 0 and 9, otherwise the result is not a digit.
  digits.back() = static_cast<char>(digits.back() + small);
  return digits;
}

// 2^513 + 2: halfway between the neighbouring 512-bit numbers 2^513 and
// 2^513 + 4, so it rounds to even (2^513) and anything above it rounds up.
std::string Midpoint513() {
  // 2^513 has 514 bits, two more than the mantissa holds, so neighbouring values here are 2^2 = 4
  // apart and the midpoint is 2 above the lower one.
  return PlusSmall(PowerOfTwoDigits(513), 2);  // 2^513 ends in 2
}

// 2^513 + 4, the 512-bit number above 2^513.
std::string AboveMidpoint513() { return PlusSmall(PowerOfTwoDigits(513), 4); }

// Compares the parsed value through its shortest text, so each row checks both the grammar and the
// number. 9007199254740993 is 2^53 + 1, which a detour through double would lose. A zero stays
// zero even with an exponent too large for 64 bits, and the last row needs the 1001 fraction
// places and the exponent to cancel exactly.
TEST(NumberParseTest, AcceptsTheGrammar) {
  struct Case {
    std::string text;
    std::string shortest;
  };
  const std::vector<Case> cases = {
      {"1", "1"},
      {"+1", "1"},
      {"-1", "-1"},
      {"1.", "1"},
      {".5", "0.5"},
      {"-.5", "-0.5"},
      {"1.5", "1.5"},
      {"007", "7"},
      {"1e3", "1000"},
      {"1E3", "1000"},
      {"1e+3", "1000"},
      {"25e-1", "2.5"},
      {"-2.5e-3", "-0.0025"},
      {"1p4", "16"},
      {"1P-1", "0.5"},
      {"3p+2", "12"},
      {"1000p-3", "125"},
      {"1.5p1", "3"},
      {"0.1", "0.1"},
      {"0", "0"},
      {"0.000", "0"},
      {"-0", "-0"},
      {"0e99999999999999999999", "0"},
      {"Inf", "+Inf"},
      {"inf", "+Inf"},
      {"+Inf", "+Inf"},
      {"-inf", "-Inf"},
      {"18446744073709551616", "18446744073709551616"},
      {"9007199254740993", "9007199254740993"},
      {"0.0000000001", "0.0000000001"},
      {Spelled("0.", 1000, '0', "1e1001"), "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = Number::Parse(c.text);
    // A fatal check, because the lines after it dereference the result.
    ASSERT_TRUE(parsed.ok()) << parsed.error().Message();
    // The precision is fixed for parsed text: "1" and "Inf" get 512 bits just like a long
    // fraction.
    EXPECT_EQ(parsed->Precision(), Number::kParsePrecision);
    EXPECT_EQ(parsed->ShortestDecimal(), c.shortest);
  }
}

// Messages are compared in full, so the wording, the byte offset and the escaping of unprintable
// bytes are all pinned. Infinity is matched as a whole word: "Inf1" is rejected at offset 0, not
// at the extra character. The two-byte Arabic digit is reported by its first byte alone. The last
// row passes an explicit length because a plain literal would end at the NUL.
TEST(NumberParseTest, RejectsEverythingElse) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", "empty text"},
      {" 1", "unexpected \" \" at offset 0"},
      {"1 ", "unexpected \" \" at offset 1"},
      {"\t1", "unexpected \"\\t\" at offset 0"},
      {"1\n", "unexpected \"\\n\" at offset 1"},
      {"0x1p4", "unexpected \"x\" at offset 1"},
      {"nan", "unexpected \"n\" at offset 0"},
      {"NaN", "unexpected \"N\" at offset 0"},
      {"@inf@", "unexpected \"@\" at offset 0"},
      {"INF", "unexpected \"I\" at offset 0"},
      {"Infinity", "unexpected \"I\" at offset 0"},
      {"infinity", "unexpected \"i\" at offset 0"},
      {"Inf1", "unexpected \"I\" at offset 0"},
      {"+", "no digits"},
      {"-", "no digits"},
      {".", "no digits"},
      {"+.", "no digits"},
      {"e5", "unexpected \"e\" at offset 0"},
      {".e5", "unexpected \"e\" at offset 1"},
      {"1e", "no digits in exponent"},
      {"1e+", "no digits in exponent"},
      {"1p", "no digits in exponent"},
      {"1e+-5", "unexpected \"-\" at offset 3"},
      {"1_000", "unexpected \"_\" at offset 1"},
      {"1,5", "unexpected \",\" at offset 1"},
      {"1.2.3", "unexpected \".\" at offset 3"},
      {"--1", "unexpected \"-\" at offset 1"},
      {"+-1", "unexpected \"-\" at offset 1"},
      {"1e5.5", "unexpected \".\" at offset 3"},
      {"1e5e5", "unexpected \"e\" at offset 3"},
      {"1 e5", "unexpected \" \" at offset 1"},
      {"1f", "unexpected \"f\" at offset 1"},
      {"0b101", "unexpected \"b\" at offset 1"},
      {"\xd9\xa1", "unexpected \"\\xd9\" at offset 0"},  // ARABIC-INDIC DIGIT ONE
      {std::string("1\0", 2), "unexpected \"\\x00\" at offset 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = Number::Parse(c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().Message(), c.message);
  }
}

TEST(NumberParseTest, RoundsToNearestEvenAt512Bits) {
  const std::string midpoint = Midpoint513();
  const Number lower = MustParse("1p513");

  // Exactly halfway: ties to the even neighbour, 2^513.
  EXPECT_EQ(MustParse(midpoint).Compare(lower), 0);
  // Halfway plus a trailing digit far out: rounds up.
  Number above = MustParse(midpoint + Spelled(".", 1000, '0', "1"));
  // The trailing 1 is worth 10^-1001, far below what 512 bits can show next to 2^513, yet it must
  // still break the tie. Rounding from a shortened prefix would give 2^513 instead.
  EXPECT_EQ(above.Compare(lower), 1);
  EXPECT_EQ(above.Compare(MustParse(AboveMidpoint513())), 0);
  // Halfway minus a little: rounds down.
  std::string below = midpoint;
  // The midpoint ends in 4, so this makes it end in 3. With the fraction appended the value is
  // 2^513 + 1.9999999999, just under halfway.
  below.back() = static_cast<char>(below.back() - 1);
  EXPECT_EQ(MustParse(below + ".9999999999").Compare(lower), 0);
}

TEST(NumberParseTest, ManyDigits) {
  // Trailing and leading zeros do not count as significant digits.
  EXPECT_EQ(MustParse(Spelled("1", 2'000'000, '0')).Compare(MustParse("1e2000000")), 0);
  // The 1 sits at decimal place 2000001, so the leading zeros only move the exponent.
  EXPECT_EQ(MustParse(Spelled("0.", 2'000'000, '0', "1")).Compare(MustParse("1e-2000001")), 0);
  // An exact tie written with three million extra zeros that the exponent cancels. If those zeros
  // counted as significant digits, the text would pass kMaxParseDigits while lying on a rounding
  // boundary, and Parse would fail.
  EXPECT_EQ(MustParse(Midpoint513() + std::string(3'000'000, '0') + "e-3000000")
                .Compare(MustParse("1p513")),
            0);

  // More significant digits than are kept: decided by the kept ones.
  const Number third = MustParse(Spelled("0.", 400, '3'));
  // 512 bits hold about 154 decimal digits, so 400 threes already fix the rounded value and the
  // millions after them cannot change it.
  EXPECT_EQ(MustParse(Spelled("0.", 3'000'000, '3')).Compare(third), 0);
  // 16 << 20 is 16777216 sevens. The short form keeps the first 400 and makes up the remaining
  // 16776816 places with its exponent.
  EXPECT_EQ(MustParse(std::string(16 << 20, '7'))
                .Compare(MustParse(std::string(400, '7') + "e" + std::to_string((16 << 20) - 400))),
            0);

  // A text crafted to sit on a rounding boundary beyond the kept digits.
  std::string crafted = Midpoint513() + Spelled(".", Number::kMaxParseDigits, '0', "1");
  // The kept digits read as the exact midpoint and the deciding 1 comes after them, so they cannot
  // tell 2^513 from 2^513 + 4. Parse must report an error here instead of picking one.
  auto parsed = Number::Parse(crafted);
  ASSERT_FALSE(parsed.ok());
  EXPECT_THAT(parsed.error().Message(), testing::HasSubstr("significant digits"));
  // The same distance within the kept digits rounds normally.
  crafted = Midpoint513() + Spelled(".", Number::kMaxParseDigits / 2, '0', "1");
  EXPECT_EQ(MustParse(crafted).Compare(MustParse(AboveMidpoint513())), 0);
}

// Each edge is tested from both sides. The smallest magnitude is 2^-2147483649, about
// 10^-646456993.5, so 1e-646456993 survives, while 1e-646456994 is under half of it and rounds to
// zero. The 20-digit exponents do not fit in 64 bits and must still give infinity or zero, not an
// error or a wrapped value.
TEST(NumberExponentRangeTest, OverflowAndUnderflowAtInt32Exponents) {
  struct Case {
    std::string text;
    enum { kFinite, kInfinite, kZero } outcome;
  };
  const std::vector<Case> cases = {
      // Binary: value = 0.m * 2^e with e a signed 32-bit integer.
      {"1p2147483646", Case::kFinite},  // 0.5 * 2^2147483647, the largest power
      {"1p2147483647", Case::kInfinite},
      {"1p-2147483649", Case::kFinite},  // 0.5 * 2^-2147483648, the smallest
      {"1p-2147483651", Case::kZero},
      {"1p99999999999999999", Case::kInfinite},
      {"1p-99999999999999999", Case::kZero},
      {Spelled("1", 1000, '0', "p-3000"), Case::kFinite},
      // Decimal: log10(2^2147483647) is about 646456992.9.
      {"1e646456992", Case::kFinite},
      {"1e646456993", Case::kInfinite},
      {"1e-646456993", Case::kFinite},
      {"1e-646456994", Case::kZero},
      {"1e99999999999999999999", Case::kInfinite},
      {"1e-99999999999999999999", Case::kZero},
      // Beyond MPFR's default range, inside this one.
      {"1e400000000", Case::kFinite},
      {"1e-400000000", Case::kFinite},
  };
  for (const Case& c : cases) {
    // Overflow and underflow must keep the sign. SignBit is checked because IsNegative is false
    // for the -0 that a negative underflow gives.
    for (bool negative : {false, true}) {
      std::string text = (negative ? "-" : "") + c.text;
      SCOPED_TRACE(text);
      Number n = MustParse(text);
      EXPECT_EQ(n.SignBit(), negative);
      EXPECT_EQ(n.IsInf(), c.outcome == Case::kInfinite);
      EXPECT_EQ(n.IsZero(), c.outcome == Case::kZero);
    }
  }
  EXPECT_EQ(MustParse("1e400000000").GeneralText(), "1e+400000000");
  EXPECT_EQ(MustParse("1e-400000000").GeneralText(), "1e-400000000");
  EXPECT_EQ(MustParse("1e400000000").Compare(MustParse("1e300000000")), 1);
}

// 1e400000000 is about 2^1328771238, above the exponent limit MPFR gives a new thread by default,
// so a worker sees a finite value only if the operation sets the range on that thread. Sharing big
// also checks that a Number made on one thread can be read by several others at once.
TEST(NumberExponentRangeTest, AppliesOnEveryThread) {
  const Number big = MustParse("1e400000000");  // made on this thread
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized, so the reference each worker takes stays
  // valid. Each worker writes its own slot, which makes a lock unnecessary; the slots are read
  // after all joins.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    // The index is captured by value because the loop changes it while the workers run.
    threads.emplace_back([&, t] {
      int& f = failures[t];
      auto local = Number::Parse("1e400000000");
      if (!local.ok() || local->IsInf()) ++f;
      if (local.ok() && local->Compare(big) != 0) ++f;
      if (big.Compare(MustParse("1e300000000")) != 1) ++f;
      if (big.GeneralText() != "1e+400000000") ++f;
      if (!MustParse("1p2147483647").IsInf()) ++f;
      if (MustParse("1p-2147483649").IsZero()) ++f;
      for (int i = 0; i < 200; ++i) {
        if (MustParse("0.1").ShortestDecimal() != "0.1") ++f;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

// With a limit of 2^1000 the parsed value would overflow, so a finite result shows that Parse set
// the range first. The getters must come after the parse, since they read what it left on this
// thread.
TEST(NumberExponentRangeTest, RestoresARangeChangedByOtherCode) {
  mpfr_set_emax(1000);
  mpfr_set_emin(-1000);
  EXPECT_FALSE(MustParse("1e400000000").IsInf());
  EXPECT_EQ(mpfr_get_emax(), Number::kMaxExponent);
  EXPECT_EQ(mpfr_get_emin(), Number::kMinExponent);
}

TEST(NumberExponentRangeTest, FromRawBringsValuesIntoRange) {
  mpfr_t wide;
  mpfr_init2(wide, 100);
  // Must precede the assignment below: 3000000000 is above Number's largest exponent, and with
  // that narrower limit MPFR itself would store an infinity, leaving FromRaw nothing to bring into
  // range.
  mpfr_set_emax(mpfr_get_emax_max());
  mpfr_set_ui_2exp(wide, 1, 3'000'000'000L, MPFR_RNDN);
  Number n = Number::FromRaw(wide);
  EXPECT_TRUE(n.IsInf());
  EXPECT_EQ(n.Precision(), 100u);
  mpfr_set_ui(wide, 3, MPFR_RNDN);
  EXPECT_EQ(Number::FromRaw(wide).Compare(Number::FromInt64(3)), 0);
  // The test owns this MPFR value and has to free it. The checks above are non-fatal, so a failing
  // one does not skip this call.
  mpfr_clear(wide);
}

TEST(NumberCompareTest, ExactThreeWay) {
  struct Case {
    std::string a, b;
    int want;
  };
  const std::vector<Case> cases = {
      {"1", "1.0", 0},
      {"-0", "0", 0},
      {"9007199254740992", "9007199254740993", -1},
      {"1e400", "1e399", 1},
      {"Inf", "Inf", 0},
      {"-Inf", "-Inf", 0},
      {"-Inf", "-1e600000000", -1},
      {"Inf", "1e600000000", 1},
      {"-Inf", "Inf", -1},
      {"1e-400", "0", 1},
      {"-1e-400", "-0", -1},
      {"0.1", "0.10000000000000000000000000000000000000000000000000001", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    EXPECT_EQ(MustParse(c.a).Compare(MustParse(c.b)), c.want);
    // Swapping the operands must flip the sign of the result, and 0 stays 0. Each table row
    // therefore covers both orders.
    EXPECT_EQ(MustParse(c.b).Compare(MustParse(c.a)), -c.want);
    EXPECT_EQ(MustParse(c.a) == MustParse(c.b), c.want == 0);
  }
  // Precision plays no part.
  EXPECT_EQ(Number::FromInt64(1).Compare(MustParse("1.0")), 0);
  EXPECT_EQ(Number::FromDouble(0.5).Compare(MustParse("0.5")), 0);
  // The double nearest 0.1 lies above one tenth.
  EXPECT_EQ(Number::FromDouble(0.1).Compare(MustParse("0.1")), 1);
  // 2^53 and 2^53 + 1 become equal when converted to double, so this fails if the comparison goes
  // through floating point.
  EXPECT_EQ(Number::FromInt64(int64_t{1} << 53).Compare(Number::FromInt64((int64_t{1} << 53) + 1)),
            -1);
  EXPECT_EQ(Number().Compare(Number::FromDouble(-0.0)), 0);
}

// Zeros and infinities are where the queries disagree: -0.0 has its sign bit set but is not
// negative, and it is an integer, while infinities are not. -1e400 counts as an integer because a
// 512-bit mantissa at that size has no bits below the binary point.
TEST(NumberTest, QueriesAndConstruction) {
  struct Case {
    Number n;
    bool inf, zero, negative, sign_bit, integer;
    unsigned precision;
  };
  const std::vector<Case> cases = {
      {Number(), false, true, false, false, true, 64},
      {Number::FromInt64(-5), false, false, true, true, true, 64},
      {Number::FromUint64(std::numeric_limits<uint64_t>::max()), false, false, false, false, true,
       64},
      {Number::FromDouble(-0.0), false, true, false, true, true, 53},
      {Number::FromDouble(2.5), false, false, false, false, false, 53},
      {Number::FromDouble(-HUGE_VAL), true, false, true, true, false, 53},
      {Number::Infinity(false), true, false, false, false, false, 64},
      {MustParse("-1e400"), false, false, true, true, true, 512},
      {MustParse("1e-400"), false, false, false, false, false, 512},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    EXPECT_EQ(c.n.IsInf(), c.inf);
    EXPECT_EQ(c.n.IsZero(), c.zero);
    EXPECT_EQ(c.n.IsNegative(), c.negative);
    EXPECT_EQ(c.n.SignBit(), c.sign_bit);
    EXPECT_EQ(c.n.IsInteger(), c.integer);
    EXPECT_EQ(c.n.Precision(), c.precision);
  }
}

// Equal raw pointers show that copying shares the value. 1.25 fits in 8 bits exactly, yet
// WithPrecision still gives a separate value and leaves the source at 512 bits.
TEST(NumberTest, CopiesShareOneValue) {
  Number a = MustParse("1.25");
  Number b = a;
  EXPECT_EQ(a.raw(), b.raw());
  Number c = a.WithPrecision(8);
  EXPECT_NE(c.raw(), a.raw());
  EXPECT_EQ(a.Precision(), 512u);
  EXPECT_EQ(c.Precision(), 8u);
}

TEST(NumberTest, WithPrecisionRoundsNearestEven) {
  EXPECT_EQ(MustParse("0.1").WithPrecision(53).Compare(Number::FromDouble(0.1)), 0);
  // With 2 bits the values from 8 to 16 are 8, 12 and 16, so 9 is nearer to 8 and 11 nearer to 12.
  EXPECT_EQ(MustParse("9").WithPrecision(2).Compare(MustParse("8")), 0);    // 1001 -> 1000
  EXPECT_EQ(MustParse("11").WithPrecision(2).Compare(MustParse("12")), 0);  // 1011 -> 1100
  EXPECT_EQ(MustParse("0.1").WithPrecision(53).ShortestDecimal(), "0.1");
}

// Each statement runs in a child process that has to die, and the second argument is a pattern its
// error output must match.
TEST(NumberDeathTest, NaNIsAProgrammingError) {
  EXPECT_DEATH(Number::FromDouble(std::nan("")), "NaN");
  EXPECT_DEATH(MustParse("1").WithPrecision(0), "precision");
}

TEST(NumberConversionTest, ToInt64) {
  struct Case {
    std::string text;
    int64_t value;
    Accuracy accuracy;
  };
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const std::vector<Case> cases = {
      {"0", 0, Accuracy::kExact},
      {"-0", 0, Accuracy::kExact},
      {"200.0", 200, Accuracy::kExact},
      {"1.5", 1, Accuracy::kBelow},
      {"-1.5", -1, Accuracy::kAbove},
      {"0.5", 0, Accuracy::kBelow},
      {"-0.5", 0, Accuracy::kAbove},
      {"9223372036854775807", kMax, Accuracy::kExact},
      {"9223372036854775807.5", kMax, Accuracy::kBelow},
      {"9223372036854775808", kMax, Accuracy::kBelow},
      {"-9223372036854775808", kMin, Accuracy::kExact},
      {"-9223372036854775808.5", kMin, Accuracy::kAbove},
      {"-9223372036854775809", kMin, Accuracy::kAbove},
      {"1e400", kMax, Accuracy::kBelow},
      {"Inf", kMax, Accuracy::kBelow},
      {"-Inf", kMin, Accuracy::kAbove},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = MustParse(c.text).ToInt64();
    EXPECT_EQ(got.value, c.value);
    EXPECT_EQ(got.accuracy, c.accuracy);
  }
  // The magnitude of this value, 2^63, does not fit in int64_t, so the round trip catches code
  // that negates it on the way in or out.
  auto min = Number::FromInt64(kMin).ToInt64();
  EXPECT_EQ(min.value, kMin);
  EXPECT_EQ(min.accuracy, Accuracy::kExact);
}

// Negative values end at 0, which lies above them, hence kAbove for -0.5, -1 and -Inf. -0 is exact
// because it equals 0.
TEST(NumberConversionTest, ToUint64) {
  struct Case {
    std::string text;
    uint64_t value;
    Accuracy accuracy;
  };
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  const std::vector<Case> cases = {
      {"0", 0, Accuracy::kExact},
      {"-0", 0, Accuracy::kExact},
      {"2.5", 2, Accuracy::kBelow},
      {"18446744073709551615", kMax, Accuracy::kExact},
      {"18446744073709551616", kMax, Accuracy::kBelow},
      {"-0.5", 0, Accuracy::kAbove},
      {"-1", 0, Accuracy::kAbove},
      {"Inf", kMax, Accuracy::kBelow},
      {"-Inf", 0, Accuracy::kAbove},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = MustParse(c.text).ToUint64();
    EXPECT_EQ(got.value, c.value);
    EXPECT_EQ(got.accuracy, c.accuracy);
  }
}

// Each type rounds on its own: 1e39 fits a double but overflows a float, and 16777217 is 2^24 + 1,
// a tie that a float resolves to 16777216. Near zero, 1p-1075 is half the smallest double and ties
// to 0, while 3p-1076 is three quarters of it and rounds up. 1.7976931348623158e308 exceeds the
// largest double by less than half a step, so it rounds down instead of overflowing.
TEST(NumberConversionTest, ToDoubleAndToFloat) {
  struct Case {
    std::string text;
    double double_value;
    Accuracy double_accuracy;
    float float_value;
    Accuracy float_accuracy;
  };
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr float kInfF = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases = {
      {"1.5", 1.5, Accuracy::kExact, 1.5f, Accuracy::kExact},
      {"0.1", 0.1, Accuracy::kAbove, 0.1f, Accuracy::kAbove},
      {"-0.1", -0.1, Accuracy::kBelow, -0.1f, Accuracy::kBelow},
      {"1e39", 1e39, Accuracy::kBelow, kInfF, Accuracy::kAbove},
      {"1e-50", 1e-50, Accuracy::kAbove, 0.0f, Accuracy::kBelow},
      {"1e400", kInf, Accuracy::kAbove, kInfF, Accuracy::kAbove},
      {"-1e400", -kInf, Accuracy::kBelow, -kInfF, Accuracy::kBelow},
      {"1e-400", 0.0, Accuracy::kBelow, 0.0f, Accuracy::kBelow},
      {"Inf", kInf, Accuracy::kExact, kInfF, Accuracy::kExact},
      {"-Inf", -kInf, Accuracy::kExact, -kInfF, Accuracy::kExact},
      {"1p-1074", 0x1p-1074, Accuracy::kExact, 0.0f, Accuracy::kBelow},
      {"1p-1075", 0.0, Accuracy::kBelow, 0.0f, Accuracy::kBelow},  // tie to even
      {"3p-1076", 0x1p-1074, Accuracy::kAbove, 0.0f, Accuracy::kBelow},
      {"1p-149", 0x1p-149, Accuracy::kExact, 0x1p-149f, Accuracy::kExact},
      {"1.7976931348623158e308", 1.7976931348623157e308, Accuracy::kBelow, kInfF, Accuracy::kAbove},
      {"16777217", 16777217.0, Accuracy::kExact, 16777216.0f, Accuracy::kBelow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Number n = MustParse(c.text);
    auto d = n.ToDouble();
    EXPECT_EQ(d.value, c.double_value);
    EXPECT_EQ(d.accuracy, c.double_accuracy);
    auto f = n.ToFloat();
    EXPECT_EQ(f.value, c.float_value);
    EXPECT_EQ(f.accuracy, c.float_accuracy);
  }
  // Negative underflow keeps the sign.
  auto tiny = MustParse("-1e-400").ToDouble();
  // The table's equality checks cannot tell -0.0 from 0.0, so the sign is tested separately. -0.0
  // is greater than -1e-400, hence kAbove.
  EXPECT_TRUE(std::signbit(tiny.value));
  EXPECT_EQ(tiny.accuracy, Accuracy::kAbove);
}

TEST(NumberConversionTest, IntegersAndDoublesConvertExactly) {
  // 2^53 + 1 needs 54 bits, so it survives only if the integer path keeps the full 64-bit
  // precision.
  for (int64_t v : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min(),
                    std::numeric_limits<int64_t>::max(), (int64_t{1} << 53) + 1}) {
    auto back = Number::FromInt64(v).ToInt64();
    EXPECT_EQ(back.value, v);
    EXPECT_EQ(back.accuracy, Accuracy::kExact);
  }
  auto u = Number::FromUint64(std::numeric_limits<uint64_t>::max()).ToUint64();
  EXPECT_EQ(u.value, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(u.accuracy, Accuracy::kExact);
  for (double v : {0.1, -2.5e-300, 5e-324, 1.7976931348623157e308, HUGE_VAL}) {
    auto back = Number::FromDouble(v).ToDouble();
    EXPECT_EQ(back.value, v);
    EXPECT_EQ(back.accuracy, Accuracy::kExact);
  }
}

// The digit count depends on each number's own precision. The double 1e23 is not exactly 10^23 but
// prints as 1 and 23 zeros because that text reads back to it at 53 bits, while 1p100 at 512 bits
// needs all of its digits. In the last row, 3 is halfway between the 1-bit values 2 and 4 and goes
// to 4.
TEST(NumberTextTest, ShortestDecimal) {
  struct Case {
    Number n;
    std::string want;
  };
  const std::vector<Case> cases = {
      {MustParse("18446744073709551616"), "18446744073709551616"},
      {MustParse("0.1"), "0.1"},
      {MustParse("1e400"), Spelled("1", 400, '0')},
      {MustParse("1.5"), "1.5"},
      {MustParse("-2.5e-3"), "-0.0025"},
      {MustParse("100"), "100"},
      {MustParse("123.456"), "123.456"},
      {MustParse("1p-3"), "0.125"},
      {MustParse("1p100"), "1267650600228229401496703205376"},
      {MustParse("1e-400"), Spelled("0.", 399, '0', "1")},
      {MustParse(Spelled("0.", 154, '3')), Spelled("0.", 154, '3')},
      {MustParse("Inf"), "+Inf"},
      {MustParse("-Inf"), "-Inf"},
      {Number::FromInt64(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {Number::FromUint64(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
      {Number::FromDouble(0.1), "0.1"},
      {Number::FromDouble(2.0 / 3.0), "0.6666666666666666"},
      {Number::FromDouble(1e23), Spelled("1", 23, '0')},
      // Numbers have no subnormals: at 53 bits, 2^-1074 is a normal number
      // that needs all the digits that tell it from its 53-bit neighbours.
      {Number::FromDouble(5e-324), Spelled("0.", 323, '0', "49406564584124654")},
      {Number::FromInt64(1).WithPrecision(1), "1"},
      {MustParse("3").WithPrecision(1), "4"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].want.substr(0, 60));
    EXPECT_EQ(cases[i].n.ShortestDecimal(), cases[i].want);
  }
}

TEST(NumberTextTest, ShortestDecimalDigitsStayShortForHugeExponents) {
  using Digits = Number::DecimalDigits;
  // The point stands before the first digit, so 10^600000000 is 0.1 * 10^600000001, and
  // 2.5e-600000000 becomes 0.25 * 10^-599999999. The parentheses keep the commas inside the braces
  // from splitting the macro's arguments.
  EXPECT_EQ(MustParse("1e600000000").ShortestDecimalDigits(), (Digits{false, "1", 600000001}));
  EXPECT_EQ(MustParse("-2.5e-600000000").ShortestDecimalDigits(), (Digits{true, "25", -599999999}));
  EXPECT_EQ(MustParse("-0").ShortestDecimalDigits(), (Digits{true, "0", 0}));
  EXPECT_EQ(MustParse("-Inf").ShortestDecimalDigits(), (Digits{true, "", 0}));
  // The same shortest form from different precisions.
  EXPECT_EQ(MustParse("0.1").ShortestDecimalDigits(),
            Number::FromDouble(0.1).ShortestDecimalDigits());
  // The long text follows the exact value of the double 0.1. At 512 bits it needs those digits to
  // be told apart from its neighbours, while at 53 bits "0.1" is enough.
  EXPECT_NE(MustParse("0.1000000000000000055511151231257827").ShortestDecimalDigits(),
            Number::FromDouble(0.1).ShortestDecimalDigits());
}

// For normal doubles below 2^53 (where every integer digit is needed), the
// shortest round-trip text at 53 bits is what std::to_chars produces in fixed
// format.
TEST(NumberTextTest, ShortestDecimalMatchesShortestDoubleText) {
  // A fixed seed makes a failure repeatable.
  std::mt19937_64 random(12345);
  std::vector<double> values = {0x1p-1021, 0x1p-1000, 0x1p-44,   0x1p52,    9007199254740991.0,
                                1e-7,      0.3,       2.0 / 3.0, 1e15 + 0.3};
  for (int i = 0; i < 3000; ++i) {
    uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    // Random bit patterns can be NaN, which FromDouble does not accept; a NaN fails both
    // comparisons and is dropped here. The lower bound leaves out subnormals, which have fewer
    // than 53 bits as doubles but keep 53 as Numbers.
    if (std::fabs(d) < 0x1p53 && std::fabs(d) >= 0x1p-1021) values.push_back(d);
    // Shifting by 11 leaves 53 random bits, which convert to double exactly. Scaling by 2^0 down
    // to 2^-119 then gives values that mix integer and fraction digits, which random bit patterns
    // seldom do.
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(i % 120)));
  }
  char buffer[2048];
  for (double d : values) {
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed);
    ASSERT_EQ(ec, std::errc());
    // to_chars writes no terminating NUL, so the text is taken from the returned end pointer.
    std::string want(buffer, end);
    ASSERT_EQ(Number::FromDouble(d).ShortestDecimal(), want) << std::hexfloat << d;
  }
}

// The form is chosen after rounding to 10 digits: 9999999999.5 rounds to 10000000000, whose
// decimal exponent is 10, and prints as 1e+10. 12345678901 rounds to 1.234567890e+10 and then
// loses its trailing zero. 0.0001 has exponent -4 and stays plain; 0.00001 has -5 and does not.
TEST(NumberTextTest, GeneralText) {
  struct Case {
    std::string text;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"1", "1"},
      {"1.5", "1.5"},
      {"100", "100"},
      {"200.5", "200.5"},
      {"12345678901", "1.23456789e+10"},
      {"1234567890", "1234567890"},
      {"9999999999.5", "1e+10"},
      {"0.00001", "1e-05"},
      {"0.0001", "0.0001"},
      {"1e20", "1e+20"},
      {"9223372036854775808", "9.223372037e+18"},
      {"-0.5", "-0.5"},
      {"0.1", "0.1"},
      {"123456.7891234", "123456.7891"},
      {"1e400", "1e+400"},
      {"-1e-400", "-1e-400"},
      {"0", "0"},
      {"-0", "-0"},
      {"Inf", "+Inf"},
      {"-Inf", "-Inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MustParse(c.text).GeneralText(), c.want);
  }
}

TEST(NumberTextTest, GeneralTextMatchesPrintf) {
  std::mt19937_64 random(777);
  char buffer[64];
  for (int i = 0; i < 3000; ++i) {
    uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    // Infinities are skipped because printf spells them without the "+Inf" form used here, and NaN
    // because FromDouble panics on it.
    if (!std::isfinite(d)) continue;
    // The scaled value ranges up to about 2^92, so the samples fall on both sides of the switch
    // between plain and exponent form, which random bit patterns rarely come near.
    for (double v : {d, std::ldexp(static_cast<double>(random() >> 11), (i % 120) - 80)}) {
      std::snprintf(buffer, sizeof buffer, "%.10g", v);
      ASSERT_EQ(Number::FromDouble(v).GeneralText(), buffer) << std::hexfloat << v;
    }
  }
}

}  // namespace
}  // namespace ovtypes
