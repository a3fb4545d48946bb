/*
 * Scans UTF-8 text one code point at a time and fails at the first letter outside the wanted
 * category; IsLower and IsUpper differ only in that category.
 */
#include "internal/provider/letter_case.h"

#include <unicode/uchar.h>

#include "common/text.h"

namespace provider {
namespace {

bool IsLetter(int8_t category) {
  switch (category) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
      return true;
    default:
      return false;
  }
}

// True when every letter of `text` has the category `wanted`.
bool OnlyLettersOf(std::string_view text, int8_t wanted) {
  for (size_t pos = 0; pos < text.size();) {
    size_t size;
    const char32_t cp = zestor::DecodeUtf8(text, pos, size);
    // DecodeUtf8 sets size to the bytes it used, which moves the scan to the next code point.
    pos += size;
    const int8_t category = u_charType(static_cast<UChar32>(cp));
    if (category != wanted && IsLetter(category)) return false;
  }
  return true;
}

}  // namespace

bool IsLower(std::string_view text) { return OnlyLettersOf(text, U_LOWERCASE_LETTER); }

bool IsUpper(std::string_view text) { return OnlyLettersOf(text, U_UPPERCASE_LETTER); }

}  // namespace provider
