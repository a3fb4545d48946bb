#include "logging/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace logging {
namespace {

TEST(JsonWriterTest, Strings) {
  struct Case {
    std::string_view in;
    bool html;
    const char* want;
  };
  const Case cases[] = {
      {"", true, "\"\""},
      {"plain text that is longer than a word", true, "\"plain text that is longer than a word\""},
      {"q\"b\\", true, "\"q\\\"b\\\\\""},
      {"\n\r\t\b\f", true, "\"\\n\\r\\t\\b\\f\""},
      {std::string_view("\x00\x01\x1f", 3), true, "\"\\u0000\\u0001\\u001f\""},
      {"<a>&", true, "\"\\u003ca\\u003e\\u0026\""},
      {"<a>&", false, "\"<a>&\""},
      {"0123456<", true, "\"0123456\\u003c\""},      // special in the last byte of a block
      {"01234567<", true, "\"01234567\\u003c\""},    // special in a short tail
      {"abcdefghij\"", true, "\"abcdefghij\\\"\""},  // tail overlapping the block before
      {"caf\xc3\xa9 \xe2\x82\xac", true, "\"caf\xc3\xa9 \xe2\x82\xac\""},
      {"bad \xff byte", true, "\"bad \\ufffd byte\""},
      {"cut \xe2\x82", true, "\"cut \\ufffd\\ufffd\""},
      {"sep \xe2\x80\xa8 \xe2\x80\xa9", true, "\"sep \\u2028 \\u2029\""},
      {"\x7f", true, "\"\x7f\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    std::string out = "prefix";
    AppendJSONString(out, c.in, c.html);
    EXPECT_EQ(out, std::string("prefix") + c.want);
  }
}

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
    SCOPED_TRACE(c.want);
    std::string out;
    EXPECT_TRUE(AppendJSONFloat(out, c.in));
    EXPECT_EQ(out, c.want);
  }
  std::string out;
  EXPECT_FALSE(AppendJSONFloat(out, std::nan("")));
  EXPECT_FALSE(AppendJSONFloat(out, std::numeric_limits<double>::infinity()));
  EXPECT_EQ(out, "");

  AppendJSONInt(out, std::numeric_limits<int64_t>::min());
  out += ' ';
  AppendJSONUint(out, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(out, "-9223372036854775808 18446744073709551615");
}

}  // namespace
}  // namespace logging

#include <random>

#include "common/text.h"
#include "logging/test_json.h"

namespace logging {
namespace {

// Any bytes at all come out as a JSON string that reads back as the same
// text, with each byte that is not part of valid UTF-8 replaced by U+FFFD.
TEST(JsonWriterTest, RandomBytesRoundTrip) {
  std::mt19937 rng(12345);
  const std::string pieces[] = {"a",
                                "<",
                                "&",
                                "\"",
                                "\\",
                                "\n",
                                std::string(1, '\0'),
                                "\x1f",
                                "\xc3\xa9",
                                "\xe2\x82\xac",
                                "\xf0\x9f\x98\x80",
                                "\xe2\x80\xa8",
                                "\xff",
                                "\xc3",
                                "\xed\xa0\x80",
                                "0123456789"};
  for (int round = 0; round < 2000; ++round) {
    std::string in;
    const int n = static_cast<int>(rng() % 24);
    for (int i = 0; i < n; ++i) in += pieces[rng() % std::size(pieces)];
    std::string want;
    for (size_t i = 0; i < in.size();) {
      size_t size = 1;
      zestor::AppendUtf8(want, zestor::DecodeUtf8(in, i, size));
      i += size;
    }
    for (bool html : {true, false}) {
      std::string out;
      AppendJSONString(out, in, html);
      const auto parsed = testing::JsonReader::Parse(out);
      ASSERT_TRUE(parsed.has_value()) << out;
      EXPECT_EQ(parsed->text, want) << out;
      if (html) {
        EXPECT_EQ(out.find_first_of("<>&"), std::string::npos) << out;
      }
    }
  }
}

// The one-pass copy refuses exactly the texts that need escaping, whatever
// the length (the short word paths, the 16-byte blocks and the overlapping
// last block), wherever the byte sits and whichever byte it is; what it
// accepts, it copies byte for byte, and it writes nothing past the text.
TEST(JsonWriterTest, CopyIfPlainAgreesWithTheGeneralWriter) {
  for (bool html : {true, false}) {
    for (size_t n = 1; n <= 40; ++n) {
      for (size_t at : {size_t{0}, n / 2, n - 1}) {
        for (int byte = 0; byte < 256; ++byte) {
          std::string text;
          for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
          text[at] = static_cast<char>(byte);
          std::string dst(n + 8, '#');
          const bool plain = CopyIfPlainJSON(dst.data(), text.data(), n, html);
          if (plain != IsPlainJSONString(text, html) || dst.substr(n) != std::string(8, '#') ||
              (plain && dst.substr(0, n) != text)) {
            ADD_FAILURE() << "n=" << n << " at=" << at << " byte=" << byte << " html=" << html
                          << " plain=" << plain;
          }
        }
      }
    }
  }
  std::string dst = "#";
  EXPECT_TRUE(CopyIfPlainJSON(dst.data(), "", 0, true));
  EXPECT_EQ(dst, "#");
}

}  // namespace
}  // namespace logging
