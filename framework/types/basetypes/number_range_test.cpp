// The range and precision checks of the integer and float types, their
// messages, and Float semantic equality.
#include <gtest/gtest.h>

#include "framework/types/basetypes/float32_type.h"
#include "framework/types/basetypes/float64_type.h"
#include "framework/types/basetypes/int32_type.h"
#include "framework/types/basetypes/int64_type.h"
#include "framework/types/basetypes/number_type.h"
#include "framework/types/basetypes/string_value.h"
#include "framework/types/basetypes/test_values.h"

namespace basetypes {
namespace {

using testing::Num;
using testing::WireNumber;

const zestor::Context kCtx;

// One wire number and the outcome expected from ValueFromOrvane.
struct RangeCase {
  const char* number;
  // Empty when accepted.
  const char* error;
};

// Runs each case through ValueFromOrvane. A failed ASSERT leaves this helper only, so it skips the
// remaining cases while the calling test goes on.
void CheckRange(const attr::Type& type, const std::vector<RangeCase>& cases) {
  for (const RangeCase& c : cases) {
    // Adds the number to failure messages, since all cases share the same assertion lines.
    SCOPED_TRACE(c.number);
    zestor::Result<attr::AnyValue> got = type.ValueFromOrvane(kCtx, WireNumber(c.number));
    if (*c.error == '\0') {
      ASSERT_TRUE(got.ok()) << got.error().Message();
      EXPECT_FALSE((*got)->IsNull());
      EXPECT_FALSE((*got)->IsUnknown());
    } else {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error().Message(), c.error);
    }
  }
}

// The accepted limits are tested together with the first integer beyond each. Whether a number is
// an integer depends on its value and not its spelling, so 200.0 passes and 200.5 fails. Messages
// show ten significant digits, which is why 9223372036854775808 appears as 9.223372037e+18.
TEST(NumberRangeTest, Int64) {
  CheckRange(Int64Type(), {
                              {"200", ""},
                              {"200.0", ""},
                              {"-9223372036854775808", ""},
                              {"9223372036854775807", ""},
                              {"200.5", "Value 200.5 is not an integer."},
                              {"9223372036854775808",
                               "Value 9.223372037e+18 cannot be represented as a 64-bit integer."},
                              {"-9223372036854775809",
                               "Value -9.223372037e+18 cannot be represented as a 64-bit integer."},
                              {"Inf", "Value +Inf is not an integer."},
                          });
  // CheckRange proves only that a number is accepted, so the converted values are read back here.
  zestor::Result<attr::AnyValue> got = Int64Type().ValueFromOrvane(kCtx, WireNumber("200.0"));
  EXPECT_EQ(got->As<Int64Value>()->ValueInt64(), 200);
  // The lowest value has no positive counterpart in 64 bits, so a conversion that went through the
  // magnitude would overflow.
  got = Int64Type().ValueFromOrvane(kCtx, WireNumber("-9223372036854775808"));
  EXPECT_EQ(got->As<Int64Value>()->ValueInt64(), INT64_MIN);
}

// The numbers just outside the limits have ten digits, so the messages show them in full, unlike
// the 64-bit ones. 1e30 is an integer, so it fails on range and not on being fractional.
TEST(NumberRangeTest, Int32) {
  CheckRange(Int32Type(),
             {
                 {"2147483647", ""},
                 {"-2147483648", ""},
                 {"2147483648", "Value 2147483648 cannot be represented as a 32-bit integer."},
                 {"-2147483649", "Value -2147483649 cannot be represented as a 32-bit integer."},
                 {"1e30", "Value 1e+30 cannot be represented as a 32-bit integer."},
                 {"0.5", "Value 0.5 is not an integer."},
             });
  zestor::Result<attr::AnyValue> got = Int32Type().ValueFromOrvane(kCtx, WireNumber("-2147483648"));
  EXPECT_EQ(got->As<Int32Value>()->ValueInt32(), INT32_MIN);
}

// Both ends of the exponent range are covered: 1e400 is above the largest double, about 1.8e308,
// and 1e-400 is so small that it would round to zero. A real zero of either sign is accepted.
TEST(NumberRangeTest, Float64) {
  CheckRange(Float64Type(),
             {
                 {"0", ""},
                 {"-0", ""},
                 {"1e-300", ""},
                 {"1.7976931348623157e308", ""},
                 {"1e400", "Value 1e+400 cannot be represented as a 64-bit floating point."},
                 {"-1e400", "Value -1e+400 cannot be represented as a 64-bit floating point."},
                 {"1e-400", "Value 1e-400 cannot be represented as a 64-bit floating point."},
                 {"Inf", "Value +Inf cannot be represented as a 64-bit floating point."},
             });
}

// The refused numbers would both fit a double, so these cases show that the narrower limits apply:
// about 3.4e38 at the top and about 1.4e-45 at the bottom.
TEST(NumberRangeTest, Float32) {
  CheckRange(Float32Type(),
             {
                 {"0.5", ""},
                 {"3.4e38", ""},
                 {"1e39", "Value 1e+39 cannot be represented as a 32-bit floating point."},
                 {"1e-50", "Value 1e-50 cannot be represented as a 32-bit floating point."},
             });
}

// A float value holds the wire number beside its rounded form. The extra final digit lies far
// beyond the 17 or so digits a double can tell apart, so it is lost in ValueFloat64 but must
// survive in ValueBigFloat and on the wire.
TEST(NumberRangeTest, FloatKeepsEveryDigit) {
  const char* digits = "0.1000000000000000000000000000000000000001";
  zestor::Result<attr::AnyValue> got = Float64Type().ValueFromOrvane(kCtx, WireNumber(digits));
  ASSERT_TRUE(got.ok());
  const Float64Value& value = *got->As<Float64Value>();
  EXPECT_EQ(value.ValueBigFloat()->Compare(Num(digits)), 0);
  // The double nearest 0.1 is really 0.1000000000000000055..., so it differs from the held number.
  EXPECT_NE(value.ValueBigFloat()->Compare(ovtypes::Number::FromDouble(0.1)), 0);
  EXPECT_EQ(value.ValueFloat64(), 0.1);
  EXPECT_EQ(value.String(), "0.100000");
  // The wire value carries the whole number back.
  zestor::Result<ovtypes::Value> wire = value.ToOrvaneValue(kCtx);
  ASSERT_TRUE(wire.ok());
  EXPECT_EQ(wire->NumberPayload()->Compare(Num(digits)), 0);

  got = Float32Type().ValueFromOrvane(kCtx, WireNumber("0.1"));
  ASSERT_TRUE(got.ok());
  // The float is rounded from the held number, which itself stays unrounded.
  EXPECT_EQ(got->As<Float32Value>()->ValueFloat32(), 0.1f);
  EXPECT_EQ(got->As<Float32Value>()->ValueBigFloat()->Compare(Num("0.1")), 0);
}

TEST(NumberRangeTest, SemanticEquality) {
  // Different exact numbers that round to the same double.
  Float64Value a = NewFloat64ValueFromNumber(Num("0.1"));
  Float64Value b = NewFloat64Value(0.1);
  // The two must differ under Equal, or the semantic check below would prove nothing.
  ASSERT_FALSE(a.Equal(b));
  auto [equal, diags] = a.Float64SemanticEquals(kCtx, b);
  EXPECT_TRUE(equal);
  EXPECT_TRUE(diags.empty());
  // 0.1 and 0.2 round to different doubles, so the looser equality still tells them apart.
  EXPECT_FALSE(a.Float64SemanticEquals(kCtx, NewFloat64Value(0.2)).first);

  Float32Value c = NewFloat32ValueFromNumber(Num("0.1"));
  EXPECT_TRUE(c.Float32SemanticEquals(kCtx, NewFloat32Value(0.1f)).first);

  // A value of another type gives false together with an error diagnostic, not a plain false, even
  // though its text reads like the same number.
  auto [mismatch, mismatch_diags] = a.Float64SemanticEquals(kCtx, NewStringValue("0.1"));
  EXPECT_FALSE(mismatch);
  ASSERT_EQ(mismatch_diags.size(), 1u);
  EXPECT_EQ(mismatch_diags[0]->Severity(), diag::Severity::kError);
  EXPECT_EQ(mismatch_diags[0]->Summary(), "Semantic Equality Check Error");
  EXPECT_EQ(mismatch_diags[0]->Detail(),
            "An unexpected value type was received while performing semantic equality checks. "
            "Please report this to the provider developers.\n\n"
            "Expected Value Type: basetypes.Float64Value\n"
            "Got Value Type: basetypes.StringValue");
}

}  // namespace
}  // namespace basetypes
