#include "common/json_string.h"

#include <gtest/gtest.h>

#include <random>

#include "common/text.h"

namespace zestor {
namespace {

TEST(JSONStringWriteTest, Escapes) {
  constexpr HtmlEscaping kEscape = HtmlEscaping::kEscape;
  constexpr HtmlEscaping kKeep = HtmlEscaping::kKeep;
  const struct {
    std::string_view in;
    HtmlEscaping html;
    const char* want;
  } cases[] = {
      {"", kEscape, R"("")"},
      {"plain text that is longer than a word", kEscape,
       R"("plain text that is longer than a word")"},
      {"q\"b\\s/", kEscape, R"("q\"b\\s/")"},
      {"\n\r\t\b\f", kEscape, R"("\n\r\t\b\f")"},
      {std::string_view("\x00\x01\x1f", 3), kEscape, R"("\u0000\u0001\u001f")"},
      {"\x7f", kEscape, "\"\x7f\""},
      {"<a>&", kEscape, R"("\u003ca\u003e\u0026")"},
      {"<a>&", kKeep, R"("<a>&")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", kEscape,
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"sep \xe2\x80\xa8 \xe2\x80\xa9", kKeep, R"("sep \u2028 \u2029")"},
      // Each byte outside valid UTF-8 becomes one replacement escape.
      {"bad \xff byte", kEscape, R"("bad \ufffd byte")"},
      {"cut \xe2\x82", kKeep, R"("cut \ufffd\ufffd")"},
      {"\xed\xa0\x80", kEscape, R"("\ufffd\ufffd\ufffd")"},  // an encoded surrogate
      {"\xc0\xaf", kEscape, R"("\ufffd\ufffd")"},            // an overlong form
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    std::string out = "prefix";
    AppendJSONString(out, c.in, c.html);
    EXPECT_EQ(out, std::string("prefix") + c.want);
  }
}

// The block-wise plain check refuses exactly the texts that need escaping
// or hold a byte from 0x80, whatever the length (the short paths, the blocks
// and the overlapping last block), wherever the byte sits and whichever byte
// it is; and a plain text is copied as it is and written between quotes as
// it is.
TEST(JSONStringWriteTest, PlainCheckAgreesByteByByte) {
  for (HtmlEscaping html : {HtmlEscaping::kEscape, HtmlEscaping::kKeep}) {
    for (size_t n = 1; n <= 40; ++n) {
      for (size_t at : {size_t{0}, n / 2, n - 1}) {
        for (int byte = 0; byte < 256; ++byte) {
          std::string text;
          for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
          text[at] = static_cast<char>(byte);
          const bool html_byte = byte == '<' || byte == '>' || byte == '&';
          const bool want = byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\' &&
                            !(html == HtmlEscaping::kEscape && html_byte);
          std::string copy(n, '\0');
          const bool plain = CopyIfPlainJSONString(copy.data(), text, html);
          if (plain != want) {
            ADD_FAILURE() << "n=" << n << " at=" << at << " byte=" << byte
                          << " html=" << (html == HtmlEscaping::kEscape) << " plain=" << plain;
          }
          std::string out;
          AppendJSONString(out, text, html);
          if (plain) {
            EXPECT_EQ(copy, text);
            EXPECT_EQ(out, '"' + text + '"');
          } else {
            EXPECT_NE(out, '"' + text + '"');
          }
        }
      }
    }
  }
  EXPECT_TRUE(CopyIfPlainJSONString(nullptr, "", HtmlEscaping::kEscape));
}

TEST(JSONStringDecodeTest, Escapes) {
  const JSONStringDecoding strict;
  const struct {
    std::string_view body;
    std::optional<std::string> want;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {R"(\"\\\/\b\f\n\r\t)", "\"\\/\b\f\n\r\t"},
      {R"(\u0041\u00e9\u20AC)", "A\xc3\xa9\xe2\x82\xac"},
      {R"(\ud83d\ude00)", "\xf0\x9f\x98\x80"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {R"(\x)", std::nullopt},      // no such escape
      {R"(\u12)", std::nullopt},    // cut short
      {R"(\u12g4)", std::nullopt},  // not hexadecimal
      {"\\", std::nullopt},         // a lone backslash at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(DecodeJSONString(c.body, strict), c.want);
  }
}

// Each user's rule for what a strict reader refuses, one row per rule.
TEST(JSONStringDecodeTest, NamedRules) {
  using Rules = JSONStringDecoding;
  const Rules strict;
  Rules keep_bytes;
  keep_bytes.invalid_utf8 = Rules::InvalidUtf8::kKeep;
  Rules replace_bytes;
  replace_bytes.invalid_utf8 = Rules::InvalidUtf8::kReplace;
  Rules encode_surrogates;
  encode_surrogates.lone_surrogate = Rules::LoneSurrogate::kEncode;
  Rules replace_surrogates;
  replace_surrogates.lone_surrogate = Rules::LoneSurrogate::kReplace;
  Rules keep_controls;
  keep_controls.raw_control = Rules::RawControl::kKeep;
  const struct {
    const char* name;
    std::string_view body;
    const Rules& rules;
    std::optional<std::string> want;
  } cases[] = {
      {"invalid byte, strict", "a\xff", strict, std::nullopt},
      {"invalid byte, kept", "a\xff", keep_bytes, "a\xff"},
      {"invalid byte, replaced", "a\xff\xe2\x82", replace_bytes,
       "a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"lone high, strict", R"(\ud800x)", strict, std::nullopt},
      {"lone low, strict", R"(\udc00)", strict, std::nullopt},
      {"lone high, encoded", R"(\ud800x)", encode_surrogates, "\xed\xa0\x80x"},
      {"high then non-low, encoded", R"(\ud800\u0041)", encode_surrogates,
       "\xed\xa0\x80"
       "A"},
      {"lone low, encoded", R"(\udfff)", encode_surrogates, "\xed\xbf\xbf"},
      {"high then high, replaced", R"(\ud800\ud800\udc00)", replace_surrogates,
       "\xef\xbf\xbd\xf0\x90\x80\x80"},
      {"lone low, replaced", R"(\udc00)", replace_surrogates, "\xef\xbf\xbd"},
      {"raw control, strict", "a\nb", strict, std::nullopt},
      {"raw control, kept", "a\nb", keep_controls, "a\nb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeJSONString(c.body, c.rules), c.want);
  }
}

TEST(JSONStringEndTest, SkipsEscapedQuotes) {
  EXPECT_EQ(JSONStringEnd(R"("ab" x)", 1), 3u);
  EXPECT_EQ(JSONStringEnd(R"("a\"b" x)", 1), 5u);
  EXPECT_EQ(JSONStringEnd(R"("a\\" x)", 1), 4u);
  EXPECT_EQ(JSONStringEnd(R"("open)", 1), 5u);
  EXPECT_EQ(JSONStringEnd(R"("open\)", 1), 6u);  // the escape runs past the end
}

// Any bytes at all come out as a JSON string that reads back strictly as the
// same text, with each byte that is not part of valid UTF-8 replaced by
// U+FFFD; with HTML escaping, no "<", ">" or "&" is left.
TEST(JSONStringTest, RandomBytesRoundTrip) {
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
      AppendUtf8(want, DecodeUtf8(in, i, size));
      i += size;
    }
    for (HtmlEscaping html : {HtmlEscaping::kEscape, HtmlEscaping::kKeep}) {
      std::string out;
      AppendJSONString(out, in, html);
      ASSERT_GE(out.size(), 2u);
      ASSERT_EQ(JSONStringEnd(out, 1), out.size() - 1) << out;
      EXPECT_EQ(DecodeJSONString(std::string_view(out).substr(1, out.size() - 2), {}), want) << out;
      if (html == HtmlEscaping::kEscape) {
        EXPECT_EQ(out.find_first_of("<>&"), std::string::npos) << out;
      }
    }
  }
}

}  // namespace
}  // namespace zestor
