/*
 * Checks IsLower and IsUpper on a table of short texts and on one long text, after pinning the
 * Unicode version of the ICU library in use.
 */
#include "internal/provider/letter_case.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>

namespace provider {
namespace {

// The table has letters new in Unicode 15.0. Older tables would not class them as letters, so
// those rows would fail; this test then shows the cause.
TEST(LetterCaseTest, TablesAreUnicode15) {
  UVersionInfo version;
  u_getUnicodeVersion(version);
  EXPECT_EQ(version[0], 15);
  EXPECT_EQ(version[1], 0);
}

// The two verdicts are independent: both are true for a text without letters, and both false for
// mixed case or a letter without case.
struct CaseCase {
  const char* name;
  std::string text;
  bool lower;
  bool upper;
};

TEST(LetterCaseTest, Table) {
  // Some literals are split after a hex escape because the escape takes in every hex digit that
  // follows: "\xffb" would be one oversized escape, not a bad byte and a b.
  const CaseCase cases[] = {
      {"empty", "", true, true},
      {"digits", "123", true, true},
      {"punctuation and blanks", " .,;-!? \t\n", true, true},
      {"lower words", "hello world 42", true, false},
      {"capitalised", "Hello", false, false},
      {"upper with digit", "HELLO-1", false, true},
      {"upper then lower", "HELLo", false, false},
      {"sharp s", "stra\u00dfe", true, false},
      {"greek lower", "\u03b1\u03b2\u03b3", true, false},
      {"greek upper", "\u0391\u0392\u0393", false, true},
      {"titlecase Lt", "\u01c5", false, false},
      {"hiragana Lo", "\u3042", false, false},
      {"modifier letter Lm", "\u02b0", false, false},
      // U+00AA is Lo since Unicode 6.1 (it was Ll before).
      {"feminine ordinal Lo", "\u00aa", false, false},
      {"ligature ff Ll", "\ufb00", true, false},
      // Letters new in Unicode 15.0.
      {"latin small d with hook, 15.0 Ll", "\U0001DF25", true, false},
      {"cyrillic modifier a, 15.0 Lm", "\U0001E030", false, false},
      {"CJK extension H, 15.0 Lo", "\U00031350", false, false},
      // Not letters: letter numbers, circled letters (So), U+FFFD.
      {"roman numeral Nl", "\u216b", true, true},
      {"circled small a So", "\u24d0", true, true},
      {"replacement character", "\ufffd", true, true},
      // Bad bytes read as U+FFFD, never as the letter they might spell.
      {"lone bad byte", "\xff", true, true},
      {"bad byte between lower letters",
       "a\xff"
       "b",
       true, false},
      {"overlong A", "\xc1\x81", true, true},
      {"encoded surrogate", "\xed\xa0\x80", true, true},
      {"truncated sequence then upper",
       "\xe2\x82"
       "A",
       false, true},
      {"mixed scripts lower", "abc\u00e9\u0444\u03c9", true, false},
  };
  for (const CaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsLower(c.text), c.lower);
    EXPECT_EQ(IsUpper(c.text), c.upper);
  }
}

TEST(LetterCaseTest, StopsAtTheFirstWrongLetterAnywhere) {
  std::string text(100000, 'a');
  EXPECT_TRUE(IsLower(text));
  // Puts the only wrong letter at the very end, so the scan has to reach the last byte to refuse
  // the text.
  text.back() = 'A';
  EXPECT_FALSE(IsLower(text));
  EXPECT_FALSE(IsUpper(text));
}

}  // namespace
}  // namespace provider
