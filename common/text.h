// Small text helpers shared by every layer: quoting in the double-quoted,
// backslash-escaped literal form used in messages, printf-style formatting,
// and UTF-8 checks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zestor {

// The text as a double-quoted literal: \" and \\ escaped, \a \b \f \n \r \t \v
// for those controls, \xHH for invalid UTF-8 bytes, \uHHHH / \UHHHHHHHH for
// other non-printable code points; printable Unicode is kept as is.
std::string Quote(std::string_view text);

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether `text` is well-formed UTF-8 (no surrogates, no overlongs, <= U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Decodes one code point at text[pos]. Returns the code point and sets `size`
// to the bytes consumed; an invalid sequence yields U+FFFD with size 1.
char32_t DecodeUtf8(std::string_view text, size_t pos, size_t& size);

// Appends the UTF-8 encoding of `cp` to `out`.
void AppendUtf8(std::string& out, char32_t cp);

// Whether `cp` is printable as the quoting rules see it: a letter, mark,
// number, punctuation, symbol or the ASCII blank (so not DEL, nor any other
// control, separator or format character).
bool IsPrintable(char32_t cp);

// Appends the low `digits` hexadecimal digits of `value`, in lower case.
void AppendHexDigits(std::string& out, uint32_t value, int digits);

// The value of the hexadecimal digit `c` (either case), or -1.
int HexDigitValue(char c);

}  // namespace zestor
