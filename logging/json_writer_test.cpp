/*
 * Checks the exact text of the number writers, mainly where floats switch between plain decimals
 * and exponents, and at the limits of the 64-bit integers.
 */
#include "logging/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace logging {
namespace {

TEST(JsonWriterTest, Numbers) {
  struct Case {
    double in;
    const char* want;
  };
  const Case cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {1, "1"},
      {0.1, "0.1"},
      {1.5e-6, "0.0000015"},
      {1e-7, "1e-7"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {-2.5e-300, "-2.5e-300"},
      {123456.789, "123456.789"},
  };
  for (const Case& c : cases) {
    // Names the failing row by its expected text.
    SCOPED_TRACE(c.want);
    std::string out;
    EXPECT_TRUE(AppendJSONFloat(out, c.in));
    EXPECT_EQ(out, c.want);
  }
  std::string out;
  EXPECT_FALSE(AppendJSONFloat(out, std::nan("")));
  EXPECT_FALSE(AppendJSONFloat(out, std::numeric_limits<double>::infinity()));
  // Both refusals must leave the string empty; the integer checks below append to the same one.
  EXPECT_EQ(out, "");

  AppendJSONInt(out, std::numeric_limits<int64_t>::min());
  out += ' ';
  AppendJSONUint(out, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(out, "-9223372036854775808 18446744073709551615");
}

}  // namespace
}  // namespace logging
