/*
 * Runs tables of values through ToText and AppendJSONValue and compares the exact text. The tables
 * hold Args, so lists, maps, errors and formats are named locals that outlive them.
 */
#include "logging/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace logging {
namespace {

TEST(RenderTest, GeneralText) {
  const zestor::Error err = zestor::Error::New("failed");
  const Value list = Value::List({Value("a"), Value(int64_t{2})});
  // Given as z then a but expected as a then z, which pins down the member order of the text form.
  const Value map = Value::Map({{"z", Value(1)}, {"a", Value("x")}});
  struct Case {
    Arg in;
    const char* want;
  };
  // The floats sit on both sides of the switch to exponent form: 100000 and 0.0001 stay plain, 1e6
  // and 1.5e-5 do not.
  const Case cases[] = {
      {"text", "text"},
      {-12, "-12"},
      {uint8_t{200}, "200"},
      {true, "true"},
      {0.1, "0.1"},
      {100000.0, "100000"},
      {1e6, "1e+06"},
      {1.5e-5, "1.5e-05"},
      {0.0001, "0.0001"},
      {-0.0, "-0"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {std::nan(""), "NaN"},
      {err, "failed"},
      {nullptr, "<nil>"},
      {Hex(-255), "-0xff"},
      {Octal(0), "00"},
      {Binary(uint64_t{6}), "0b110"},
      {Quote("a\"b"), "\"a\\\"b\""},
      {list, "[a 2]"},
      {map, "map[a:x z:1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(ToText(c.in), c.want);
  }
}

TEST(RenderTest, JsonValues) {
  struct Case {
    Arg in;
    const char* want;
  };
  const Value nested = Value::Map({{"k", Value::List({Value(1.5), Value(nullptr)})}});
  // An error holding nothing has to become JSON null, not an empty string.
  const zestor::Error none;
  const auto percent = Format("%d%%", 5);  // an Arg only refers to it: keep it alive
  const Case cases[] = {
      {"<x>", "\"\\u003cx\\u003e\""}, {Hex(-3), "-3"},     {none, "null"},
      {nested, "{\"k\":[1.5,null]}"}, {percent, "\"5%\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    std::string out;
    EXPECT_TRUE(AppendJSONValue(out, c.in, zestor::HtmlEscaping::kEscape));
    EXPECT_EQ(out, c.want);
  }
  std::string out;
  // NaN has no JSON form, so the call has to report failure.
  EXPECT_FALSE(AppendJSONValue(out, Arg(std::nan("")), zestor::HtmlEscaping::kEscape));
}

}  // namespace
}  // namespace logging
