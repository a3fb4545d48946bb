// Regular-expression search with RE2 syntax and Perl-style flags, with compile
// errors in the "error parsing regexp: <description>: `<fragment>`" form.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/result.h"

namespace provider {

// The deepest nesting of groups a pattern may have; deeper patterns fail with
// "expression nests too deeply".
inline constexpr std::size_t kMaxRegexNesting = 1000;

// Whether `pattern` matches somewhere in `text` (unanchored unless the pattern
// anchors itself; the empty pattern matches every text).
//
// The pattern uses RE2 syntax with Perl classes (\d, \w, \s), non-greedy
// repetition, flag groups such as (?i), Unicode classes (\pL, \p{Greek}),
// leftmost-first semantics; "." skips newlines unless (?s), "^" and "$" match
// only at the text's ends unless (?m). \C (any single byte) is refused as an
// invalid escape. Bytes of `text` that are not valid UTF-8 read as U+FFFD.
//
// A pattern that does not compile gives an error whose text is
// "error parsing regexp: <description>: `<fragment>`", with one of the
// descriptions "invalid character class", "invalid character class range",
// "invalid escape sequence", "invalid named capture", "invalid or unsupported
// Perl syntax", "invalid nested repetition operator", "invalid repeat count",
// "missing argument to repetition operator", "missing closing )", "missing
// closing ]", "unexpected )", "expression nests too deeply", "expression too
// large", "invalid UTF-8" or "internal error".
//
// Matching takes time linear in the length of `text`; nothing is logged.
zestor::Result<bool> RegexMatches(std::string_view pattern, std::string_view text);

}  // namespace provider
