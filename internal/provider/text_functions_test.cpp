// The string, document and time checks through the framework's call path.
// Only "regex" reports a function error for a bad input; every other
// unacceptable text gives false.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/provider/check_test_call.h"

namespace provider {
namespace {

using calltest::CallCheckFunction;
using calltest::CheckCase;
using calltest::StringArgument;

// Runs both functions on the same texts and expects opposite answers, so they cannot drift apart.
TEST(TextFunctionsTest, EmptyAndNotEmpty) {
  // Blanks, a newline and a single NUL byte all count as content. The NUL is built with a length
  // because a plain literal would end before it and give an empty string.
  const std::pair<std::string, bool> kTexts[] = {
      {"", true}, {" ", false}, {"a", false}, {std::string(1, '\0'), false}, {"\n", false}};
  std::vector<CheckCase> cases;
  for (const auto& [text, empty] : kTexts) {
    // A case holds the function's name, its arguments in order and the expected bool.
    cases.push_back({"empty", {StringArgument(text)}, empty});
    cases.push_back({"not_empty", {StringArgument(text)}, !empty});
  }
  calltest::ExpectCheckResults(cases);
}

// Prefix or suffix first, the string second; bytes compared as they are.
TEST(TextFunctionsTest, StartsWithAndEndsWith) {
  // The case with "e\xcc\x81" is a letter plus a combining accent, and the text starts with the
  // single-character form \xc3\xa9. They may look alike but differ in bytes, so the answer is
  // false. In the last case \xa9 is just the second byte of that character, and it still counts as
  // a suffix. The strings with \0 are given lengths so that the NUL is part of the comparison.
  calltest::ExpectCheckResults({
      {"starts_with", {StringArgument(""), StringArgument("anything")}, true},
      {"starts_with", {StringArgument(""), StringArgument("")}, true},
      {"starts_with", {StringArgument("abc"), StringArgument("ab")}, false},
      {"starts_with", {StringArgument("ab"), StringArgument("abc")}, true},
      {"starts_with", {StringArgument("A"), StringArgument("abc")}, false},
      {"starts_with", {StringArgument("abc"), StringArgument("abc")}, true},
      {"starts_with", {StringArgument("b"), StringArgument("abc")}, false},
      {"starts_with", {StringArgument("e\xcc\x81"), StringArgument("\xc3\xa9t\xc3\xa9")}, false},
      {"starts_with",
       {StringArgument(std::string("a\0", 2)), StringArgument(std::string("a\0b", 3))},
       true},
      {"ends_with", {StringArgument("c"), StringArgument("abc")}, true},
      {"ends_with", {StringArgument("abcd"), StringArgument("bcd")}, false},
      {"ends_with", {StringArgument(""), StringArgument("abc")}, true},
      {"ends_with", {StringArgument("a"), StringArgument("abc")}, false},
      {"ends_with", {StringArgument("C"), StringArgument("abc")}, false},
      {"ends_with", {StringArgument("abc"), StringArgument("abc")}, true},
      {"ends_with", {StringArgument("\xa9"), StringArgument("caf\xc3\xa9")}, true},
  });
}

// Pairs the two functions on the same kinds of text. They are not opposites: digits, invalid bytes
// and the empty string pass both, while a titlecase letter or a letter without case passes
// neither.
TEST(TextFunctionsTest, LetterCase) {
  // The literal with \x9f is split before its "e" because a hex escape would otherwise swallow
  // that letter as another hex digit.
  calltest::ExpectCheckResults({
      {"lowercased", {StringArgument("hello world 42")}, true},
      {"lowercased", {StringArgument("Hello")}, false},
      {"lowercased",
       {StringArgument("stra\xc3\x9f"
                       "e")},
       true},                                               // straße
      {"lowercased", {StringArgument("\xc7\x85")}, false},  // U+01C5, titlecase
      {"uppercased", {StringArgument("\xc7\x85")}, false},
      {"lowercased", {StringArgument("\xe3\x81\x82")}, false},  // U+3042, no case
      {"uppercased", {StringArgument("\xe3\x81\x82")}, false},
      {"uppercased", {StringArgument("HELLO-1")}, true},
      {"uppercased", {StringArgument("HELLo")}, false},
      {"uppercased", {StringArgument("\xc3\x89T\xc3\x89")}, true},  // ÉTÉ
      {"lowercased", {StringArgument("")}, true},
      {"uppercased", {StringArgument("")}, true},
      {"lowercased", {StringArgument("123")}, true},
      {"uppercased", {StringArgument("123")}, true},
      {"lowercased", {StringArgument("\xff\xfe")}, true},  // invalid UTF-8
      {"uppercased", {StringArgument("A\xc3")}, true},
  });
}

// Repeats a few matcher cases through the function call, which shows that the pattern is the first
// argument and the text the second. Swapped arguments would fail on the first row, where "abc" is
// not found in "^[a-z]+$".
TEST(TextFunctionsTest, RegexMatches) {
  calltest::ExpectCheckResults({
      {"regex", {StringArgument("^[a-z]+$"), StringArgument("abc")}, true},
      {"regex", {StringArgument("^[a-z]+$"), StringArgument("abc1")}, false},
      {"regex", {StringArgument("b"), StringArgument("abc")}, true},
      {"regex", {StringArgument(""), StringArgument("")}, true},
      {"regex", {StringArgument(""), StringArgument("anything")}, true},
      {"regex", {StringArgument("(?i)ABC"), StringArgument("xabcx")}, true},
      {"regex", {StringArgument("\\d+"), StringArgument("no digits")}, false},
      {"regex", {StringArgument("a.c"), StringArgument("a\nc")}, false},
      {"regex", {StringArgument("(?s)a.c"), StringArgument("a\nc")}, true},
      {"regex", {StringArgument("^b$"), StringArgument("a\nb")}, false},
      {"regex", {StringArgument("(?m)^b$"), StringArgument("a\nb")}, true},
      {"regex", {StringArgument("\\p{Greek}"), StringArgument("\xce\xb1")}, true},
  });
}

// An invalid pattern is a function error without an argument position, and
// the result is left as the framework made it (unknown).
TEST(TextFunctionsTest, RegexInvalidPattern) {
  // `text` is the error message expected back, not the text to search, which is "abc" for every
  // pattern.
  struct Case {
    std::string pattern;
    std::string text;
  };
  const Case kCases[] = {
      {"(", "error parsing regexp: missing closing ): `(`"},
      {"a{1001}", "error parsing regexp: invalid repeat count: `{1001}`"},
      {"[a", "error parsing regexp: missing closing ]: `[a`"},
      {"a)", "error parsing regexp: unexpected ): `a)`"},
      {"*", "error parsing regexp: missing argument to repetition operator: `*`"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern);
    const calltest::CallOutcome outcome =
        CallCheckFunction("regex", {StringArgument(c.pattern), StringArgument("abc")});
    // The error is optional, so its presence is asserted before the lines below read its fields.
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->Text, c.text);
    EXPECT_FALSE(outcome.error->FunctionArgument.has_value());
    EXPECT_EQ(outcome.result, calltest::kUnknown);
  }
}

// The accepted top-level values are an object and null; arrays, strings, numbers and booleans are
// valid JSON but give false here.
TEST(TextFunctionsTest, ValidJSON) {
  // Duplicate keys and a non-UTF-8 byte inside a string are accepted, while a leading byte order
  // mark, comments and trailing commas are not. 1e400 is too large for a double and gives false,
  // but 1e-400, which is too small for one, gives true. The last entry opens 20000 arrays and
  // closes none, so deep nesting has to end in false and not in a crash.
  const std::pair<std::string, bool> kTexts[] = {
      {"{}", true},
      {"  {}  ", true},
      {"\t\r\n{}\n", true},
      {"{\"a\":[1,[2,{\"b\":null}]]}", true},
      {"null", true},
      {"{\"a\":1,\"a\":2}", true},
      {"{\"a\":\"\xff\"}", true},
      {"", false},
      {"[]", false},
      {"\"text\"", false},
      {"42", false},
      {"true", false},
      {"{} {}", false},
      {"{'a':1}", false},
      {"{\"a\":1,}", false},
      {"{\"a\":1e400}", false},
      {"{\"a\":1e-400}", true},
      {"\xef\xbb\xbf{}", false},
      {"{\"a\":1} // note", false},
      {"Null", false},
      {std::string(20000, '['), false},
  };
  std::vector<CheckCase> cases;
  for (const auto& [text, valid] : kTexts)
    cases.push_back({"valid_json", {StringArgument(text)}, valid});
  calltest::ExpectCheckResults(cases);
}

// As with JSON, the top level must be a mapping or null. Here an empty text, blank lines or a lone
// comment also count, as they hold no value.
TEST(TextFunctionsTest, ValidYAML) {
  // Unlike the JSON check, a repeated key gives false. So do a tab used as indentation and a
  // sequence used as a key, while a number as a key is accepted.
  const std::pair<std::string, bool> kTexts[] = {
      {"", true},
      {"# only a comment\n", true},
      {"   \n\n", true},
      {"~", true},
      {"null", true},
      {"a: 1", true},
      {"a: [1, {b: [2, 3]}, {c: d}]\ne: {f: g}\n", true},
      {"1: x", true},
      {"a: 1\n---\n- b\n", true},  // only the first document counts
      {"hello", false},
      {"- a", false},
      {"a: 1\na: 2\n", false},
      {"a:\n\tb: 1\n", false},
      {"a: [1, 2", false},
      {"[a]: 1", false},
  };
  std::vector<CheckCase> cases;
  for (const auto& [text, valid] : kTexts)
    cases.push_back({"valid_yaml", {StringArgument(text)}, valid});
  calltest::ExpectCheckResults(cases);
}

// The current time is the system clock's; the fixed dates lie far on either
// side of it.
TEST(TextFunctionsTest, Expired) {
  // The entry with -23:59 is the instant 3000-01-01T23:58:59Z, since a negative offset moves the
  // time later. Texts that do not parse give false, the same answer as a date still to come, so a
  // false here does not show that the text was accepted.
  const std::pair<std::string, bool> kTexts[] = {
      {"2000-01-01T00:00:00Z", true},
      {"2999-12-31T23:59:59Z", false},
      {"2000-01-01T00:00:00+01:00", true},
      {"2000-01-01T00:00:00,5Z", true},
      {"2000-01-01T1:00:00Z", true},
      {"2000-01-01T00:00:00.123456789123Z", true},
      {"2999-12-31T23:59:59-23:59", false},
      {"2000-02-29T00:00:00Z", true},
      {"2000-02-30T00:00:00Z", false},
      {"2001-02-29T00:00:00Z", false},
      {"2000-01-01 00:00:00Z", false},
      {"2000-01-01t00:00:00Z", false},
      {"2000-01-01T00:00:00z", false},
      {"2000-01-01T00:00:00", false},
      {"2000-01-01T00:00:60Z", false},
      {"2000-01-01T24:00:00Z", false},
      {"2000-01-01T00:00:00Zjunk", false},
      {"yesterday", false},
      {"", false},
  };
  std::vector<CheckCase> cases;
  // Every text becomes one call with a single argument, and the calls are checked together at the
  // end.
  for (const auto& [text, expired] : kTexts)
    cases.push_back({"expired", {StringArgument(text)}, expired});
  calltest::ExpectCheckResults(cases);
}

}  // namespace
}  // namespace provider
