/*
 * Tests the decoder through its public calls: Token's results and errors, the unescaping of
 * strings, whole-text validation, the nesting limit and raw values. Most tests are tables of input
 * and expected text, and errors are compared by their exact message. Token, RawValue and
 * ValidateJSON word the same mistake differently in places, so each has its own error cases.
 */
#include "protocol/ovtypes/json_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovtypes {
namespace {

// Every token of `data` rendered compactly, or the first error's text.
std::string Tokens(std::string_view data) {
  JSONDecoder d(data);
  std::string out;
  while (d.More()) {
    auto t = d.Token();
    if (!t.ok()) return out + "error: " + t.error().Message();
    if (!out.empty()) out += ' ';
    out += t->KindName();
    out += '=';
    out += t->Quoted();
    // Closing delimiters leave More() false inside the container, so read
    // through them explicitly.
    while (!d.More()) {
      auto close = d.Token();
      // At the end of input More stays false and Token fails, which is what ends this loop. That
      // error is dropped, and the text gathered so far is returned.
      if (!close.ok()) break;
      out += ' ';
      out += close->Quoted();
    }
  }
  return out;
}

TEST(JSONDecoderTest, Tokens) {
  EXPECT_EQ(Tokens(R"( {"a": [1, -2.5e+3, true, false, null, "x"]} )"),
            "json.Delim='{' string=\"a\" json.Delim='[' json.Number=\"1\" "
            "json.Number=\"-2.5e+3\" bool=true bool=false null=null string=\"x\" ']' '}'");
}

TEST(JSONDecoderTest, NumbersKeepTheirLiteralText) {
  // Each of these would change or be lost if converted to a number: the long one exceeds 64 bits,
  // 1.50 would drop its zero and 1E400 is beyond a double's range.
  const char* const numbers[] = {"0", "-0", "12345678901234567890123", "1.50", "1E400", "-0.0e-0"};
  for (const char* n : numbers) {
    JSONDecoder d(n);
    auto t = d.Token();
    ASSERT_TRUE(t.ok()) << n;
    EXPECT_EQ(t->kind, JSONToken::Kind::kNumber);
    EXPECT_EQ(t->text, n);
  }
}

TEST(JSONDecoderTest, StringsUnescape) {
  // The invalid UTF-8 literal is written in two pieces because a C++ hex escape takes in every
  // hexadecimal digit after it, and b is one.
  const struct {
    std::string literal;
    std::string want;
  } cases[] = {
      {R"("a\"\\\/\b\f\n\r\t")", "a\"\\/\b\f\n\r\t"},
      {R"("\u00e9\u20AC")", "\u00e9\u20ac"},
      {R"("\ud83d\ude00")", "\U0001F600"},
      {R"("\ud83d")", "\uFFFD"},         // unpaired high surrogate
      {R"("\ude00x")", "\uFFFDx"},       // unpaired low surrogate
      {R"("\ud83d\u0041")", "\uFFFDA"},  // high surrogate, then no low one
      {"\"a\xff\xfe"
       "b\"",
       "a\uFFFD\uFFFDb"},  // invalid UTF-8 is accepted
      {"\"\xe2\x82\xac\"", "\u20ac"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    // The decoder only views the text, so it reads from the table's string, which outlives it.
    JSONDecoder d(c.literal);
    auto t = d.Token();
    ASSERT_TRUE(t.ok()) << t.error().Message();
    EXPECT_EQ(t->text, c.want);
  }
}

TEST(JSONDecoderTest, ValidateJSON) {
  const char* const valid[] = {"null",    " [ ] ",   "{}", R"({"a":{"b":[1,{"c":null}]}})",
                               "-0.5E-2", "\"\xff\""};
  // An error converts to true, so a false result means the text was accepted.
  for (const char* v : valid) EXPECT_FALSE(ValidateJSON(v)) << v;
  const struct {
    std::string data;
    const char* want;
  } invalid[] = {
      {"", "unexpected end of JSON input"},
      {"[1,]", "invalid character ']' looking for beginning of value"},
      {"[1 2]", "invalid character '2' after array element"},
      {R"({"a" 1})", "invalid character '1' after object key"},
      {R"({"a":1 "b":2})", "invalid character '\"' after object key:value pair"},
      {"{1:2}", "invalid character '1' looking for beginning of object key string"},
      {"01", "invalid character '1' after top-level value"},
      {"1.", "unexpected end of JSON input"},
      {"1.x", "invalid character 'x' after decimal point in numeric literal"},
      {"1ex", "invalid character 'x' in exponent of numeric literal"},
      {"-x", "invalid character 'x' in numeric literal"},
      {"tru", "unexpected end of JSON input"},
      {"trUe", "invalid character 'U' in literal true (expecting 'u')"},
      {"\"a\nb\"", "invalid character '\\x0a' in string literal"},
      {R"("\x")", "invalid character 'x' in string escape code"},
      {R"("\u12g4")", "invalid character 'g' in \\u hexadecimal character escape"},
      {"[1] x", "invalid character 'x' after top-level value"},
      {"+1", "invalid character '+' looking for beginning of value"},
  };
  for (const auto& c : invalid) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(ValidateJSON(c.data).Message(), c.want);
  }
}

TEST(JSONDecoderTest, NestingIsBounded) {
  const int limit = kMaxJSONNestingDepth;
  // One bracket for each allowed level, 256 in all, so this is the deepest text that passes.
  const std::string ok = std::string(limit, '[') + std::string(limit, ']');
  EXPECT_FALSE(ValidateJSON(ok));
  const std::string deep = std::string(limit + 1, '[') + std::string(limit + 1, ']');
  EXPECT_EQ(ValidateJSON(deep).Message(), "exceeded max depth of 256 nested arrays and objects");
  // A million open brackets fail fast, without recursion.
  EXPECT_TRUE(ValidateJSON(std::string(1000000, '[')));
  // Token counts depth with its own stack, apart from the scan behind ValidateJSON, so the limit
  // is tested again here.
  JSONDecoder d(deep);
  zestor::Error last;
  // Makes up to 257 calls: the first 256 each open an array and the last one must fail.
  for (int i = 0; i <= limit && !last; ++i) last = d.Token().error();
  EXPECT_EQ(last.Message(), "exceeded max depth of 256 nested arrays and objects");
}

TEST(JSONDecoderTest, RawValues) {
  JSONDecoder d(R"( [ {"a" : [1, 2]} , "s" , 3 ] xtra)");
  ASSERT_TRUE(d.Token()->IsDelim('['));
  std::vector<std::string> raws;
  while (d.More()) {
    // RawValue consumes the comma in front of the value itself, so the loop needs nothing but More
    // between elements.
    auto raw = d.RawValue();
    ASSERT_TRUE(raw.ok()) << raw.error().Message();
    raws.emplace_back(*raw);
  }
  EXPECT_EQ(raws, (std::vector<std::string>{R"({"a" : [1, 2]})", "\"s\"", "3"}));
  EXPECT_TRUE(d.Token()->IsDelim(']'));
  // What follows the first value is read only on request.
  EXPECT_EQ(d.Token().error().Message(), "invalid character 'x' looking for beginning of value");
}

TEST(JSONDecoderTest, RawValueErrors) {
  {
    JSONDecoder d("[1 2]");
    ASSERT_TRUE(d.Token().ok());
    ASSERT_TRUE(d.RawValue().ok());
    // RawValue names the separator it expected, where Token would report the invalid character 2
    // after an array element.
    EXPECT_EQ(d.RawValue().error().Message(), "expected comma after array element");
  }
  {
    JSONDecoder d(R"({"a" 1})");
    ASSERT_TRUE(d.Token().ok());
    // This second token is the key, which leaves the decoder waiting for a colon.
    ASSERT_TRUE(d.Token().ok());
    EXPECT_EQ(d.RawValue().error().Message(), "expected colon after object key");
  }
  {
    JSONDecoder d(R"({"a":1})");
    ASSERT_TRUE(d.Token().ok());
    // Directly after the opening brace only a key may come, and RawValue does not read keys.
    EXPECT_EQ(d.RawValue().error().Message(), "not at beginning of value");
  }
  {
    JSONDecoder d("[[1,}]");
    ASSERT_TRUE(d.Token().ok());
    // The fault lies inside the raw value, so the message is the scanner's and not one of the
    // decoder's own.
    EXPECT_EQ(d.RawValue().error().Message(),
              "invalid character '}' looking for beginning of value");
  }
}

TEST(JSONDecoderTest, TokenStateErrors) {
  const struct {
    const char* data;
    const char* want;
  } cases[] = {
      {"]", "invalid character ']' looking for beginning of value"},
      {"[1}", "invalid character '}' after array element"},
      {"{1", "invalid character '1' looking for beginning of object key string"},
      {R"({"a",)", "invalid character ',' after object key"},
      {R"({"a":1:)", "invalid character ':' after object key:value pair"},
      {"[", "unexpected end of JSON input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    JSONDecoder d(c.data);
    zestor::Error err;
    // Errors may come only after several good tokens, so tokens are read until one fails. The cap
    // of ten ends the loop if none does.
    for (int i = 0; i < 10 && !err; ++i) err = d.Token().error();
    EXPECT_EQ(err.Message(), c.want);
  }
}

}  // namespace
}  // namespace ovtypes
