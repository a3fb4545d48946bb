/*
 * Converts between UTF-8 bytes and code points and builds escaped or formatted strings. DecodeUtf8
 * alone decides what is well-formed; IsValidUtf8 and Quote walk a text with it, advancing by the
 * size it reports, which is at least 1, so their loops end. U+FFFD is both its error value and a
 * real character, so both callers also check the size.
 */
#include "common/text.h"

#include <unicode/uchar.h>

#include <cstdarg>
#include <cstdio>

namespace zestor {

bool IsPrintable(char32_t cp) {
  if (cp < 0x80) return cp >= 0x20 && cp < 0x7F;
  // Categories left to the default, such as separators, controls, format characters and unassigned
  // code points, are not printable: U+00A0 is a space separator, so Quote escapes it.
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
      return true;
    default:
      return false;
  }
}

void AppendHexDigits(std::string& out, uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Highest digit first; `digits` must not exceed 8, or the shift would reach the width of
  // `value`.
  for (int i = digits - 1; i >= 0; --i) out += kHex[(value >> (4 * i)) & 0xF];
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char32_t DecodeUtf8(std::string_view s, size_t pos, size_t& size) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  // Set before the first return so that every failure consumes one byte; `pos` must be below
  // s.size().
  size = 1;
  if (b0 < 0x80) return b0;
  size_t need;
  char32_t cp;
  char32_t min;
  // C0 and C1 could only start overlong forms, and bytes above F4 only values past U+10FFFF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0xFFFD;
  }
  if (pos + need >= s.size()) return 0xFFFD;
  for (size_t i = 1; i <= need; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The lead byte alone lets through E0 80 80 (overlong), ED A0 80 (U+D800) and F4 90 80 80
  // (0x110000); they are refused here.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  size = need + 1;
  return cp;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n;
    const char32_t cp = DecodeUtf8(s, i, n);
    // A real U+FFFD is written EF BF BD and has size 3, so size 1 marks an error.
    if (cp == 0xFFFD && n == 1 && static_cast<unsigned char>(s[i]) >= 0x80) return false;
    i += n;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (size_t i = 0; i < s.size();) {
    size_t n;
    const char32_t cp = DecodeUtf8(s, i, n);
    const bool invalid = cp == 0xFFFD && n == 1 && static_cast<unsigned char>(s[i]) >= 0x80;
    if (invalid) {
      out += "\\x";
      AppendHexDigits(out, static_cast<unsigned char>(s[i]), 2);
    } else if (cp == '"' || cp == '\\') {
      // Tested before IsPrintable, which accepts both characters and would let them through bare.
      out += '\\';
      out += static_cast<char>(cp);
    } else if (IsPrintable(cp)) {
      out.append(s.substr(i, n));
    } else {
      switch (cp) {
        case '\a':
          out += "\\a";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\v':
          out += "\\v";
          break;
        default:
          if (cp < 0x20 || cp == 0x7F) {
            out += "\\x";
            AppendHexDigits(out, cp, 2);
          } else if (cp < 0x10000) {
            out += "\\u";
            AppendHexDigits(out, cp, 4);
          } else {
            out += "\\U";
            AppendHexDigits(out, cp, 8);
          }
      }
    }
    i += n;
  }
  out += '"';
  return out;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring call uses up the list it is given, so it gets a copy and `args` stays fresh for
  // the writing call.
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  // A formatting error (negative) gives an empty string, as an empty result does.
  if (size > 0) {
    out.resize(static_cast<size_t>(size));
    // The extra byte is for the terminator, which lands on the string's own.
    std::vsnprintf(out.data(), out.size() + 1, format, args);
  }
  va_end(args);
  return out;
}

}  // namespace zestor
