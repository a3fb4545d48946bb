/*
 * Checks both directions of the hash: pairs that Equal accepts must hash alike, which duplicate
 * searches depend on, and chosen unequal values must hash apart, which only saves comparisons.
 */
#include "framework/types/basetypes/value_hash.h"

#include <gtest/gtest.h>

#include "framework/types/basetypes/test_values.h"

namespace basetypes {
namespace {

using testing::Num;
using testing::WireList;
using testing::WireNumber;
using testing::WireSet;
using testing::WireString;

TEST(EqualityHashTest, EqualValuesShareAHash) {
  struct Case {
    const char* name;
    ovtypes::Value a;
    ovtypes::Value b;
  };
  // Both zeros return 7 before the sign is mixed in. The sets agree because element hashes are
  // added to 5, in either order.
  const Case cases[] = {
      {"1 at 64 bits and 1.0 at 512 bits",
       ovtypes::NewValue(ovtypes::NumberType(), ovtypes::Number::FromInt64(1)), WireNumber("1.0")},
      {"0.5 as a double and parsed",
       ovtypes::NewValue(ovtypes::NumberType(), ovtypes::Number::FromDouble(0.5)),
       WireNumber("0.5")},
      {"zero signs", WireNumber("0"), WireNumber("-0")},
      // Hashed from digits and exponent: no 600-million-digit text is built.
      {"huge exponent", WireNumber("1e600000000"), WireNumber("10e599999999")},
      {"set order", WireSet(ovtypes::StringType(), {WireString("a"), WireString("b")}),
       WireSet(ovtypes::StringType(), {WireString("b"), WireString("a")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Guards the premise: for an unequal pair, the hash check below would prove nothing. A failure
    // here ends the whole test, skipping later cases.
    ASSERT_TRUE(c.a.Equal(c.b));
    EXPECT_EQ(EqualityHash(c.a), EqualityHash(c.b));
  }
}

TEST(EqualityHashTest, CloseNumbersDiffer) {
  // Both round to the same double; they are still different numbers.
  EXPECT_NE(EqualityHash(WireNumber("0.1")), EqualityHash(WireNumber("0.10000000000000000001")));
  // Same digits and sign, so only the mixed-in exponent separates these.
  EXPECT_NE(EqualityHash(WireNumber("1e600000000")), EqualityHash(WireNumber("1e600000001")));
  // Only the last step differs: 8 for negative, 9 otherwise.
  EXPECT_NE(EqualityHash(WireNumber("-1.5")), EqualityHash(WireNumber("1.5")));
  // Unlike sets, lists mix each element into the running seed, so order counts.
  EXPECT_NE(EqualityHash(WireList(ovtypes::StringType(), {WireString("a"), WireString("b")})),
            EqualityHash(WireList(ovtypes::StringType(), {WireString("b"), WireString("a")})));
}

}  // namespace
}  // namespace basetypes
