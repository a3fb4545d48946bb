#include "logging/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace logging {
namespace {

template <typename... T>
std::string Fmt(std::string_view format, const T&... args) {
  return ToText(Arg(Format(format, args...)));
}

TEST(RenderTest, GeneralText) {
  const zestor::Error err = zestor::Error::New("failed");
  const Value list = Value::List({Value("a"), Value(int64_t{2})});
  const Value map = Value::Map({{"z", Value(1)}, {"a", Value("x")}});
  struct Case {
    Arg in;
    const char* want;
  };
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

TEST(RenderTest, FormatVerbs) {
  const zestor::Error err = zestor::Error::New("bad");
  EXPECT_EQ(Fmt("%s and %v", "x", 3), "x and 3");
  EXPECT_EQ(Fmt("%d|%5d|%-5d|%05d|%+d", 42, 42, 42, -42, 7), "42|   42|42   |-0042|+7");
  EXPECT_EQ(Fmt("%x %X %#x %o %#o %b", 255, 255, 255, 8, 8, 5), "ff FF 0xff 10 010 101");
  EXPECT_EQ(Fmt("%x", "hi"), "6869");
  EXPECT_EQ(Fmt("%q %q", "a\nb", 65), "\"a\\nb\" 'A'");
  EXPECT_EQ(Fmt("%t %c", false, 0x263A), "false \xe2\x98\xba");
  EXPECT_EQ(Fmt("%.2f %e %g %v", 3.14159, 1234.5, 0.5, 2.5), "3.14 1.234500e+03 0.5 2.5");
  EXPECT_EQ(Fmt("%8.3f|%-8.1f|", 2.0, 2.0), "   2.000|2.0     |");
  EXPECT_EQ(Fmt("%.3s|%5s|%-5s|", "abcdef", "ab", "ab"), "abc|   ab|ab   |");
  EXPECT_EQ(Fmt("%v %v %s", err, Hex(16), Hex(16)), "bad 0x10 %!s(hex=0x10)");
  EXPECT_EQ(Fmt("100%%"), "100%");
}

TEST(RenderTest, FormatMistakesAreShownNotFatal) {
  EXPECT_EQ(Fmt("%d %d", 1), "1 %!d(MISSING)");
  EXPECT_EQ(Fmt("%d", "x"), "%!d(string=x)");
  EXPECT_EQ(Fmt("%s", 5), "%!s(int=5)");
  EXPECT_EQ(Fmt("%t", 1), "%!t(int=1)");
  EXPECT_EQ(Fmt("%z", 1), "%!z(int=1)");
  EXPECT_EQ(Fmt("x", 1, "y"), "x%!(EXTRA int=1, string=y)");
  EXPECT_EQ(Fmt("trailing %"), "trailing %!(NOVERB)");
  EXPECT_EQ(Fmt("%99999999999d", 1).size(), 100000u);  // width is capped
}

TEST(RenderTest, JsonValues) {
  struct Case {
    Arg in;
    const char* want;
  };
  const Value nested = Value::Map({{"k", Value::List({Value(1.5), Value(nullptr)})}});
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
  EXPECT_FALSE(AppendJSONValue(out, Arg(std::nan("")), zestor::HtmlEscaping::kEscape));
}

}  // namespace
}  // namespace logging
