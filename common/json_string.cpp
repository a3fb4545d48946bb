/*
 * Writes text as quoted JSON string literals and reads the bodies of such literals back. Writing
 * looks for the next byte that needs attention, copies the run before it in one append, then
 * handles the byte or UTF-8 sequence found there. Reading walks the body once and fails as a whole
 * on a malformed escape; the caller's rules settle invalid UTF-8, raw control bytes and unpaired
 * surrogates. JSONStringEnd finds the closing quote, which gives the end of the body that
 * DecodeJSONString takes without its quotes.
 */
#include "common/json_string.h"

#include <cstdint>
#include <cstring>

#include "common/text.h"

namespace zestor {
namespace {

void AppendEscaped(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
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
    default:
      out += "\\u";
      AppendHexDigits(out, c, 4);
  }
}

// The offset of the first byte from `from` on that needs escaping or is
// part of a multi-byte sequence; text.size() when there is none. Sixteen
// bytes at a time: saves 10 k of 170 k instructions per CallFunction with
// records written, against a check byte by byte.
size_t PlainRunEnd(std::string_view text, size_t from, HtmlEscaping html) {
  using namespace json_string_internal;
  // `from` must not exceed text.size(), or the unsigned n - i below would wrap around.
  const char* p = text.data();
  const size_t n = text.size();
  size_t i = from;
  if (n - i >= 16) {
    while (n - i >= 16 && !NeedsAttention(LoadBlock(p + i), html)) i += 16;
    // The last block overlaps bytes already checked rather than reading past the end.
    if (i == n || (n - i < 16 && !NeedsAttention(LoadBlock(p + n - 16), html))) return n;
  } else if (n - i >= 8) {
    // Two loads that may overlap cover 8 to 15 bytes: with 11 left they read bytes 0-7 and 3-10.
    uint64_t first, last;
    std::memcpy(&first, p + i, 8);
    std::memcpy(&last, p + n - 8, 8);
    if (!NeedsAttention(first, last, html)) return n;
  } else if (n - i >= 4) {
    uint32_t first, last;
    std::memcpy(&first, p + i, 4);
    std::memcpy(&last, p + n - 4, 4);
    // Both halves fit in one word, which is passed twice because the check takes two. A hit here
    // or above only tells that some byte matters; the loop below finds which.
    const uint64_t both = first | uint64_t{last} << 32;
    if (!NeedsAttention(both, both, html)) return n;
  }
  while (i < n && !NeedsAttention(static_cast<unsigned char>(p[i]), html)) ++i;
  return i;
}

// The four hexadecimal digits at body[at], or nothing.
std::optional<char32_t> Hex4(std::string_view body, size_t at) {
  if (at + 4 > body.size()) return std::nullopt;
  char32_t value = 0;
  for (size_t i = at; i < at + 4; ++i) {
    const int digit = HexDigitValue(body[i]);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<char32_t>(digit);
  }
  return value;
}

bool IsHighSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDBFF; }
bool IsLowSurrogate(char32_t cp) { return cp >= 0xDC00 && cp <= 0xDFFF; }

}  // namespace

// Appends to what `out` already holds. `text` must not point into `out`, whose storage may move as
// it grows.
void AppendJSONString(std::string& out, std::string_view text, HtmlEscaping html) {
  size_t i = PlainRunEnd(text, 0, html);
  if (i == text.size()) {  // the common case: nothing to escape, one copy
    const size_t old = out.size();
    out.resize(old + text.size() + 2);
    char* d = out.data() + old;
    d[0] = '"';
    std::memcpy(d + 1, text.data(), text.size());
    d[text.size() + 1] = '"';
    return;
  }
  out += '"';
  size_t start = 0;  // the pending run of bytes written as they are
  // Everything before `start` has been written. Valid multi-byte sequences just advance `i` and
  // stay in the pending run.
  for (; i < text.size(); i = PlainRunEnd(text, i, html)) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.append(text, start, i - start);
      AppendEscaped(out, c);
      start = ++i;
      continue;
    }
    size_t size = 1;
    const char32_t cp = DecodeUtf8(text, i, size);
    // The size tells a broken byte from a genuine U+FFFD, which takes three bytes and is copied
    // unchanged.
    if (cp == 0xFFFD && size == 1) {
      out.append(text, start, i - start);
      out += "\\ufffd";
      start = i + 1;
    } else if (cp == 0x2028 || cp == 0x2029) {
      // U+2028 and U+2029 are legal in JSON but ended a line in older JavaScript, so they are
      // escaped whatever `html` says.
      out.append(text, start, i - start);
      out += "\\u";
      AppendHexDigits(out, static_cast<uint32_t>(cp), 4);
      start = i + size;
    }
    i += size;
  }
  out.append(text, start, text.size() - start);
  out += '"';
}

std::optional<std::string> DecodeJSONString(std::string_view body,
                                            const JSONStringDecoding& rules) {
  using Rules = JSONStringDecoding;
  std::string out;
  // A starting size, not a bound: replacing one invalid byte with U+FFFD writes three.
  out.reserve(body.size());
  size_t i = 0;
  while (i < body.size()) {
    const unsigned char c = static_cast<unsigned char>(body[i]);
    if (c >= 0x80) {
      size_t size = 1;
      const char32_t cp = DecodeUtf8(body, i, size);
      if (cp == 0xFFFD && size == 1) {
        if (rules.invalid_utf8 == Rules::InvalidUtf8::kReject) return std::nullopt;
        if (rules.invalid_utf8 == Rules::InvalidUtf8::kReplace) {
          AppendUtf8(out, 0xFFFD);
        } else {
          out += body[i];
        }
      } else {
        out.append(body, i, size);
      }
      i += size;
      continue;
    }
    if (c != '\\') {
      if (c < 0x20 && rules.raw_control == Rules::RawControl::kReject) return std::nullopt;
      out += body[i++];
      continue;
    }
    // A backslash at the very end has nothing to escape.
    if (i + 1 >= body.size()) return std::nullopt;
    const char escape = body[i + 1];
    i += 2;
    switch (escape) {
      case '"':
      case '\\':
      case '/':
        out += escape;
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        std::optional<char32_t> cp = Hex4(body, i);
        if (!cp) return std::nullopt;
        i += 4;
        bool lone = IsLowSurrogate(*cp);
        if (IsHighSurrogate(*cp)) {
          // Only an escaped low surrogate right after completes the pair;
          // anything else is read on its own.
          std::optional<char32_t> low;
          // If the second escape is malformed, `low` stays empty and `i` stays put, so the next
          // round of the loop meets that escape and rejects the body.
          if (i + 1 < body.size() && body[i] == '\\' && body[i + 1] == 'u') low = Hex4(body, i + 2);
          if (low && IsLowSurrogate(*low)) {
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
            i += 6;
          } else {
            lone = true;
          }
        }
        if (lone) {
          if (rules.lone_surrogate == Rules::LoneSurrogate::kReject) return std::nullopt;
          if (rules.lone_surrogate == Rules::LoneSurrogate::kReplace) cp = 0xFFFD;
        }
        AppendUtf8(out, *cp);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

// `body_start` is the offset just after the opening quote. A backslash skips the byte behind it
// too, so an escaped quote doesn't end the string.
size_t JSONStringEnd(std::string_view text, size_t body_start) {
  size_t i = body_start;
  while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
  // A trailing backslash can carry `i` one past the end, hence the clamp; text.size() means no
  // closing quote was found.
  return i < text.size() ? i : text.size();
}

}  // namespace zestor
