/*
 * Compares complete output strings of AppendFormatted, first for verbs whose arguments fit and
 * then for calls with missing, extra or mismatched ones. Both tests go through Fmt, which wraps
 * plain C++ arguments as Args.
 */
#include "logging/printf_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace logging {
namespace {

template <typename... T>
std::string Fmt(std::string_view format, const T&... args) {
  // The Args last for this one call, and the caller's arguments outlive it, so an Arg may refer to
  // them.
  const std::vector<Arg> list{Arg(args)...};
  std::string out;
  AppendFormatted(out, format, list);
  return out;
}

TEST(PrintfFormatTest, Verbs) {
  const zestor::Error err = zestor::Error::New("bad");
  EXPECT_EQ(Fmt("%s and %v", "x", 3), "x and 3");
  // The sign counts towards the width and stands before the zeros: -42 under %05d fills five
  // places as -0042.
  EXPECT_EQ(Fmt("%d|%5d|%-5d|%05d|%+d", 42, 42, 42, -42, 7), "42|   42|42   |-0042|+7");
  EXPECT_EQ(Fmt("%x %X %#x %o %#o %b", 255, 255, 255, 8, 8, 5), "ff FF 0xff 10 010 101");
  EXPECT_EQ(Fmt("%x", "hi"), "6869");
  EXPECT_EQ(Fmt("%q %q", "a\nb", 65), "\"a\\nb\" 'A'");
  EXPECT_EQ(Fmt("%t %c", false, 0x263A), "false \xe2\x98\xba");
  EXPECT_EQ(Fmt("%.2f %e %g %v", 3.14159, 1234.5, 0.5, 2.5), "3.14 1.234500e+03 0.5 2.5");
  EXPECT_EQ(Fmt("%8.3f|%-8.1f|", 2.0, 2.0), "   2.000|2.0     |");
  EXPECT_EQ(Fmt("%.3s|%5s|%-5s|", "abcdef", "ab", "ab"), "abc|   ab|ab   |");
  // Hex keeps its own form under %v, while %s reports it as a mismatch.
  EXPECT_EQ(Fmt("%v %v %s", err, Hex(16), Hex(16)), "bad 0x10 %!s(hex=0x10)");
  EXPECT_EQ(Fmt("100%%"), "100%");
}

TEST(PrintfFormatTest, MistakesAreShownNotFatal) {
  EXPECT_EQ(Fmt("%d %d", 1), "1 %!d(MISSING)");
  EXPECT_EQ(Fmt("%d", "x"), "%!d(string=x)");
  EXPECT_EQ(Fmt("%s", 5), "%!s(int=5)");
  EXPECT_EQ(Fmt("%t", 1), "%!t(int=1)");
  EXPECT_EQ(Fmt("%z", 1), "%!z(int=1)");
  EXPECT_EQ(Fmt("x", 1, "y"), "x%!(EXTRA int=1, string=y)");
  EXPECT_EQ(Fmt("trailing %"), "trailing %!(NOVERB)");
  EXPECT_EQ(Fmt("%99999999999d", 1).size(), 100000u);  // width is capped
}

}  // namespace
}  // namespace logging
