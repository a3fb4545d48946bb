// Letter-case checks over the Unicode general categories of ICU's tables
// (Unicode 15.0 with ICU 72).
#pragma once

#include <string_view>

namespace provider {

// Whether no code point of `text` is a letter (categories Lu, Ll, Lt, Lm, Lo)
// other than a lowercase letter (Ll). Bytes that are not valid UTF-8 read as
// U+FFFD, one per bad byte, which is not a letter. The empty text, digits,
// blanks and punctuation pass; a titlecase letter or a letter without case
// fails. Linear in the length of `text`.
bool IsLower(std::string_view text);

// The same for uppercase letters (Lu).
bool IsUpper(std::string_view text);

}  // namespace provider
