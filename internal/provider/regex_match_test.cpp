/*
 * Tests RegexMatches with tables of patterns and texts and with a few generated inputs. The tables
 * pin whether a pattern is found in a text, and the exact message for a pattern that does not
 * compile. The later tests cover the limit on nested groups, also on a thread with a small stack,
 * then the cost of long texts and silence on standard error. NestedGroups builds the deep
 * patterns, and the tests at the limit take their depth from kMaxRegexNesting, so they follow that
 * constant.
 */
#include "internal/provider/regex_match.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "internal/provider/small_stack.h"

namespace provider {
namespace {

// The expected answer is that of a search, not of a full match: "b" is found in "abc", and a
// pattern needs ^ and $ to cover the whole text.
struct MatchCase {
  std::string pattern;
  std::string text;
  bool matches;
};

TEST(RegexMatchesTest, Matches) {
  const MatchCase cases[] = {
      {"^[a-z]+$", "abc", true},
      {"^[a-z]+$", "abc1", false},
      {"b", "abc", true},
      {"", "", true},
      {"", "anything", true},
      {"x", "", false},
      {"\\d+", "a42", true},
      {"^\\w+$", "a_1", true},
      {"\\s", "a b", true},
      {"^\\S+$", "a b", false},
      {"a.c", "a\nc", false},
      {"(?s)a.c", "a\nc", true},
      {"^b$", "a\nb\nc", false},
      {"(?m)^b$", "a\nb\nc", true},
      {"(?i)ABC", "xabcx", true},
      {"ABC", "abc", false},
      {"^\\pL+$", "\u00e9t\u00e9", true},
      {"^\\p{Greek}+$", "\u03b1\u03b2", true},
      {"^\\p{Greek}+$", "ab", false},
      {"a+?b", "aaab", true},
      {"^(?P<word>\\w+)$", "abc", true},
      {"\\bfoo\\b", "a foo b", true},
      {"\\bfoo\\b", "afoob", false},
      {"^a{2,3}$", "aaaa", false},
      {"\\Qa.b\\E", "axb", false},
      {"\\Qa.b\\E", "a.b", true},
      {"\\Qa\\Cb\\E", "a\\Cb", true},  // quoted text is literal
      {"^\\x{e9}$", "\u00e9", true},
      // Bytes that are not UTF-8 read as U+FFFD.
      {"^.$", "\xff", true},
      {"^\\x{FFFD}\\x{FFFD}$", "\xc0\x80", true},
      {"^.b$",
       "\xe2\x82"
       "b",
       false},  // two bad bytes, two characters
      {"^..b$",
       "\xe2\x82"
       "b",
       true},
      {"^a\\x{FFFD}$", "a\xef\xbf\xbd", true},
  };
  for (const MatchCase& c : cases) {
    // PrintToString quotes the strings and escapes unprintable bytes, so the trace stays readable
    // for texts such as "\xff" or "a\nc".
    SCOPED_TRACE(::testing::PrintToString(c.pattern) + " on " + ::testing::PrintToString(c.text));
    const zestor::Result<bool> result = RegexMatches(c.pattern, c.text);
    // ASSERT rather than EXPECT, so that *result is read only after ok() has held; a failure here
    // also ends the rest of the table.
    ASSERT_TRUE(result.ok()) << result.error().Message();
    EXPECT_EQ(*result, c.matches);
  }
}

// The message is compared whole, so it also fixes which piece of the pattern is quoted: `**` alone
// for "a**", but the entire pattern for "a(b".
struct ErrorCase {
  std::string pattern;
  std::string message;
};

TEST(RegexMatchesTest, CompileErrors) {
  const ErrorCase cases[] = {
      {"(", "error parsing regexp: missing closing ): `(`"},
      {"a(b", "error parsing regexp: missing closing ): `a(b`"},
      {"(?i:x", "error parsing regexp: missing closing ): `(?i:x`"},
      {"a{1001}", "error parsing regexp: invalid repeat count: `{1001}`"},
      {"x{2,1}", "error parsing regexp: invalid repeat count: `{2,1}`"},
      {"(a{500}){3}", "error parsing regexp: invalid repeat count: `{3}`"},
      {"\\q", "error parsing regexp: invalid escape sequence: `\\q`"},
      {"\\8", "error parsing regexp: invalid escape sequence: `\\8`"},
      {"a\\", "error parsing regexp: invalid escape sequence: `\\`"},
      {"[a", "error parsing regexp: missing closing ]: `[a`"},
      {"[^]", "error parsing regexp: missing closing ]: `[^]`"},
      {"[z-a]", "error parsing regexp: invalid character class range: `z-a`"},
      {"\\p{Foo}", "error parsing regexp: invalid character class range: `\\p{Foo}`"},
      {"[[:foo:]]", "error parsing regexp: invalid character class range: `[:foo:]`"},
      {"(?P<>a)", "error parsing regexp: invalid named capture: `(?P<>`"},
      {"(?P<a-b>x)", "error parsing regexp: invalid named capture: `(?P<a-b>`"},
      {"(?z)", "error parsing regexp: invalid or unsupported Perl syntax: `(?z`"},
      {"(?P=n)", "error parsing regexp: invalid or unsupported Perl syntax: `(?P`"},
      {"*", "error parsing regexp: missing argument to repetition operator: `*`"},
      {"a|+", "error parsing regexp: missing argument to repetition operator: `+`"},
      {"a**", "error parsing regexp: invalid nested repetition operator: `**`"},
      {"a{2}{3}", "error parsing regexp: invalid nested repetition operator: `{2}{3}`"},
      {")", "error parsing regexp: unexpected ): `)`"},
      {"a)b", "error parsing regexp: unexpected ): `a)b`"},
      {"\xff", "error parsing regexp: invalid UTF-8: `\xff`"},
      {"a\xc0\x80", "error parsing regexp: invalid UTF-8: `a\xc0\x80`"},
      {"\\pL{1000}", "error parsing regexp: expression too large: `\\pL{1000}`"},
      // \C (one byte) is refused wherever it is not quoted.
      {"\\C", "error parsing regexp: invalid escape sequence: `\\C`"},
      {"a\\C*", "error parsing regexp: invalid escape sequence: `\\C`"},
      {"(\\C", "error parsing regexp: invalid escape sequence: `\\C`"},
      {"[\\C]", "error parsing regexp: invalid escape sequence: `\\C`"},
      {"[]\\C]", "error parsing regexp: invalid escape sequence: `\\C`"},
      {"[[:alpha:]]\\C", "error parsing regexp: invalid escape sequence: `\\C`"},
      {"\\Qx\\E\\C", "error parsing regexp: invalid escape sequence: `\\C`"},
      // A fault further left is reported first.
      {"a**\\C", "error parsing regexp: invalid nested repetition operator: `**`"},
      {"a)\\C", "error parsing regexp: unexpected ): `a)\\C`"},
      {"\\C)", "error parsing regexp: invalid escape sequence: `\\C`"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.pattern));
    // The text plays no part, since each of these patterns is refused for its own form.
    const zestor::Result<bool> result = RegexMatches(c.pattern, "text");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().Message(), c.message);
  }
}

// Depth 2 gives "((a))" and depth 0 gives plain "a"; the result has 2 * depth + 1 characters.
std::string NestedGroups(size_t depth) {
  return std::string(depth, '(') + "a" + std::string(depth, ')');
}

TEST(RegexMatchesTest, NestingLimit) {
  const zestor::Result<bool> at_limit = RegexMatches(NestedGroups(kMaxRegexNesting), "a");
  ASSERT_TRUE(at_limit.ok()) << at_limit.error().Message();
  EXPECT_TRUE(*at_limit);

  // Flag settings open no group; non-capturing groups count.
  const zestor::Result<bool> flags =
      RegexMatches("(?i)" + NestedGroups(kMaxRegexNesting) + "(?s)", "A");
  ASSERT_TRUE(flags.ok()) << flags.error().Message();
  EXPECT_TRUE(*flags);

  // One group past the limit is refused, and the message quotes the whole pattern, hence the named
  // string that is used again below.
  const std::string deep = NestedGroups(kMaxRegexNesting + 1);
  const zestor::Result<bool> too_deep = RegexMatches(deep, "a");
  ASSERT_FALSE(too_deep.ok());
  EXPECT_EQ(too_deep.error().Message(),
            "error parsing regexp: expression nests too deeply: `" + deep + "`");

  // The outer (?: adds one level to a pattern already at the limit, which makes kMaxRegexNesting +
  // 1 open groups.
  const std::string non_capturing = "(?:" + NestedGroups(kMaxRegexNesting) + ")";
  EXPECT_EQ(RegexMatches(non_capturing, "a").error().Message(),
            "error parsing regexp: expression nests too deeply: `" + non_capturing + "`");

  // Groups that close do not add up.
  std::string siblings;
  // The depth falls back to zero after each "(a)", so these 3000 groups never nest deeper than
  // one.
  for (int i = 0; i < 3000; ++i) siblings += "(a)";
  EXPECT_TRUE(RegexMatches(siblings, std::string(3000, 'a')).ok());

  // Parentheses inside classes and quotes are not groups.
  const std::string in_class = "[" + std::string(2000, '(') + "]";
  EXPECT_TRUE(RegexMatches(in_class, "(").ok());
}

TEST(RegexMatchesTest, DeepPatternsOnASmallStack) {
  // Both flags start out false, so the test fails if the body below does not run to its end.
  bool at_limit_ok = false;
  bool beyond_refused = false;
  // RunOnSmallStack joins its thread before it returns, so the body can write to these locals by
  // reference and they can be read right afterwards.
  testing::RunOnSmallStack([&] {
    at_limit_ok = RegexMatches(NestedGroups(kMaxRegexNesting), "a").ok();
    // With the default stack of 262144 bytes, 200000 levels leave little more than one byte per
    // level, so code that recursed once per group would overflow before it could refuse the
    // pattern.
    beyond_refused = !RegexMatches(NestedGroups(200000), "a").ok();
  });
  EXPECT_TRUE(at_limit_ok);
  EXPECT_TRUE(beyond_refused);
}

TEST(RegexMatchesTest, LargeTextMatchesWithoutBacktracking) {
  // A pattern that backtracking engines take exponential time on.
  const std::string text = std::string(1 << 20, 'a') + "!";
  const zestor::Result<bool> result = RegexMatches("^(a+)+$", text);
  ASSERT_TRUE(result.ok());
  EXPECT_FALSE(*result);
}

TEST(RegexMatchesTest, WritesNothingToStandardError) {
  // Flushed first, so that output buffered earlier goes to the real standard error and is not
  // counted in the capture file.
  std::fflush(stderr);
  // A writable array, because mkstemp replaces the X characters in place; unlink later needs the
  // resulting name.
  char path[] = "/tmp/regex_stderr_XXXXXX";
  const int capture = mkstemp(path);
  ASSERT_GE(capture, 0);
  // Keeps a second descriptor for the real standard error, as dup2 on the next line closes
  // descriptor 2 before reusing it.
  const int saved = dup(2);
  dup2(capture, 2);
  // One failure from each of three kinds: a missing parenthesis, a nested repetition and an
  // expression that is too large. The && stops at the first pattern that is unexpectedly accepted.
  const bool failed = !RegexMatches("(", "x").ok() && !RegexMatches("a**", "x").ok() &&
                      !RegexMatches("\\pL{1000}", "x").ok();
  // A pattern whose DFA outgrows its memory budget on a long text.
  std::string ab;
  // A fixed generator gives the same irregular text on each run; unsigned overflow wraps by
  // definition. Bit 16 picks the letter because bit 0 would merely alternate.
  for (unsigned i = 0, x = 1; i < (1u << 20); ++i, x = x * 1103515245 + 12345) {
    ab += (x >> 16) & 1 ? 'a' : 'b';
  }
  // To know whether an "a" stood 21 places back, a DFA must remember the last 21 letters, about
  // two million combinations. The text has no "c", so the answer is false only after the whole
  // text is read.
  const zestor::Result<bool> blown = RegexMatches("(a|b)*a(a|b){20}c", ab);
  // Flushed again before the switch back, so that buffered output still lands in the capture file.
  std::fflush(stderr);
  // Standard error is restored before the checks below, since an ASSERT that returned early would
  // otherwise leave it redirected for later tests.
  dup2(saved, 2);
  close(saved);
  // The offset of the file's end is the number of bytes written while descriptor 2 pointed at it.
  const off_t written = lseek(capture, 0, SEEK_END);
  close(capture);
  unlink(path);
  EXPECT_TRUE(failed);
  ASSERT_TRUE(blown.ok());
  EXPECT_FALSE(*blown);
  EXPECT_EQ(written, 0);
}

}  // namespace
}  // namespace provider
