/*
 * Checks the text helpers against fixed inputs, mostly at the edges where a rule changes: the last
 * printable ASCII character and DEL, separators that look blank, and byte sequences that break
 * UTF-8 in different ways. Each test stands alone, and the tables trace their input so that a
 * failure names its row.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace zestor {
namespace {

TEST(QuoteTest, EscapesLikeAStringLiteral) {
  // `in` is a std::string so that the row with an embedded NUL can give its length and keep the
  // bytes after it.
  const struct {
    std::string in;
    std::string want;
  } cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"tab\tnl\ncr\r", R"("tab\tnl\ncr\r")"},
      {std::string("nul\0x", 5), R"("nul\x00x")"},
      {"\x7f", R"("\x7f")"},
      {"\xff", R"("\xff")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"\xe2\x80\xa8", R"("\u2028")"},
      {"\xc2\xa0", R"("\u00a0")"},
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Quote(c.in), c.want);
  }
}

TEST(Utf8Test, ValidityAndDecoding) {
  EXPECT_TRUE(IsValidUtf8("h\xc3\xa9llo"));
  EXPECT_FALSE(IsValidUtf8("\xc3"));              // truncated
  EXPECT_FALSE(IsValidUtf8("\xc0\xaf"));          // overlong
  EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));      // surrogate
  // F4 is an allowed lead byte, so this one is refused only once the whole value, 0x110000, is
  // known.
  EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80"));  // above U+10FFFF
  // Starts at 0 so that the 3 below can only come from the call.
  size_t n = 0;
  EXPECT_EQ(DecodeUtf8("\xe2\x82\xac", 0, n), U'\u20ac');
  EXPECT_EQ(n, 3u);
  std::string out;
  AppendUtf8(out, U'\U0001F600');
  EXPECT_EQ(out, "\xf0\x9f\x98\x80");
}

TEST(PrintableTest, AsTheQuotingRulesSeeIt) {
  const struct {
    char32_t cp;
    bool want;
  } cases[] = {
      {U' ', true},       {U'~', true},          {U'\x1f', false},   {U'\x7f', false},
      {U'\u00a0', false}, {U'\u00e9', true},     {U'\u2028', false}, {U'\u200b', false},
      {U'\u20ac', true},  {U'\U0001F600', true},
  };
  for (const auto& c : cases) {
    // Cast so that a failure prints the code point as a number.
    SCOPED_TRACE(static_cast<uint32_t>(c.cp));
    EXPECT_EQ(IsPrintable(c.cp), c.want);
  }
}

TEST(HexTest, DigitsBothWays) {
  std::string out;
  AppendHexDigits(out, 0x7f, 2);
  // Appends after the first call's "7f", hence the joined result.
  AppendHexDigits(out, 0xABCDEF, 4);  // only the low digits
  EXPECT_EQ(out, "7fcdef");
  EXPECT_EQ(HexDigitValue('0'), 0);
  EXPECT_EQ(HexDigitValue('f'), 15);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('g'), -1);
}

TEST(FormatTest, Printf) { EXPECT_EQ(Format("%s=%d %x", "k", 42, 255), "k=42 ff"); }

}  // namespace
}  // namespace zestor
