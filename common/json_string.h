// The JSON string codec every layer uses: writing a text as a JSON string
// literal and reading the text back out of one. Callers whose rules differ
// say so through the named options below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace zestor {

// Whether "<", ">" and "&" are written as \u003c, \u003e and \u0026, so that
// the text is safe to embed in HTML.
enum class HtmlEscaping { kKeep, kEscape };

// Appends `text` as a double-quoted JSON string: quotation mark and reverse
// solidus escaped; \b \f \n \r \t for those controls and \u00XX for the other
// control characters; U+2028 and U+2029 as \u2028 and \u2029; each byte that
// is not part of valid UTF-8 as \ufffd; "<", ">" and "&" as `html` says.
void AppendJSONString(std::string& out, std::string_view text, HtmlEscaping html);

// When AppendJSONString would write `text` as it is between the quotes,
// copies it to `dst` and returns true; otherwise returns false, with an
// unspecified part of dst[0, text.size()) overwritten. `dst` must have room
// for text.size() bytes. Checks and copies in one pass, inline: saves 2.9 k
// of 171.6 k instructions per CallFunction with records written, against an
// out of line check followed by a copy.
inline bool CopyIfPlainJSONString(char* dst, std::string_view text, HtmlEscaping html);

// How DecodeJSONString treats what a strict reader would refuse.
struct JSONStringDecoding {
  // A byte that is not part of valid UTF-8, written as it is in the literal.
  enum class InvalidUtf8 { kKeep, kReplace, kReject };
  // A \u escape of a surrogate that is not the first of a high-low pair.
  enum class LoneSurrogate { kEncode, kReplace, kReject };
  // A byte below 0x20 written as it is in the literal.
  enum class RawControl { kKeep, kReject };

  InvalidUtf8 invalid_utf8 = InvalidUtf8::kReject;
  // kEncode writes the surrogate's three-byte form (not valid UTF-8);
  // kReplace writes U+FFFD.
  LoneSurrogate lone_surrogate = LoneSurrogate::kReject;
  RawControl raw_control = RawControl::kReject;
};

// Decodes the body of a JSON string literal (the bytes between its quotation
// marks): the escapes \" \\ \/ \b \f \n \r \t and \uXXXX, a high-low pair of
// \u surrogates as one code point. Nothing when an escape is malformed or
// the text breaks a rule that `rules` rejects.
std::optional<std::string> DecodeJSONString(std::string_view body, const JSONStringDecoding& rules);

// The offset of the quotation mark that closes the string literal whose body
// starts at `body_start` (just after its opening quotation mark), skipping
// escaped characters; text.size() when the literal is not closed.
size_t JSONStringEnd(std::string_view text, size_t body_start);

namespace json_string_internal {

// Sixteen bytes as one vector: the compiler's portable vector type, which
// becomes SSE2 on x86-64 and NEON on arm64; and the same as two words.
using Block = signed char __attribute__((vector_size(16)));
using Words = uint64_t __attribute__((vector_size(16)));

inline Block LoadBlock(const char* p) {
  Block x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// Whether some byte of `x` needs escaping or starts or continues a
// multi-byte sequence: the signed compare below 0x20 also takes every byte
// from 0x80.
inline bool NeedsAttention(Block x, HtmlEscaping html) {
  Block found = (x < 0x20) | (x == '\\');
  if (html == HtmlEscaping::kEscape) {
    // '"' and '&' are the only bytes that setting bit 2 makes '&'; '<' and
    // '>' the only ones that setting bit 1 makes '>'.
    found |= ((x | 4) == '&') | ((x | 2) == '>');
  } else {
    found |= x == '"';
  }
  const Words words = reinterpret_cast<Words>(found);
  return (words[0] | words[1]) != 0;
}

// The same for the first and last eight bytes of a text of 8 to 16 bytes,
// or its first and last four of a text of 4 to 8 bytes (twice each), which
// may overlap: no padding, which would itself need attention.
inline bool NeedsAttention(uint64_t first, uint64_t last, HtmlEscaping html) {
  return NeedsAttention(reinterpret_cast<Block>(Words{first, last}), html);
}

inline bool NeedsAttention(unsigned char c, HtmlEscaping html) {
  if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return true;
  return html == HtmlEscaping::kEscape && (c == '<' || c == '>' || c == '&');
}

}  // namespace json_string_internal

inline bool CopyIfPlainJSONString(char* dst, std::string_view text, HtmlEscaping html) {
  using namespace json_string_internal;
  const char* src = text.data();
  const size_t n = text.size();
  if (n >= 16) {
    for (size_t i = 0; n - i > 16; i += 16) {
      const Block x = LoadBlock(src + i);
      if (NeedsAttention(x, html)) return false;
      std::memcpy(dst + i, &x, sizeof x);
    }
    // The last block overlaps bytes already copied rather than reading past the end.
    const Block x = LoadBlock(src + n - 16);
    if (NeedsAttention(x, html)) return false;
    std::memcpy(dst + n - 16, &x, sizeof x);
    return true;
  }
  if (n >= 8) {
    uint64_t first, last;
    std::memcpy(&first, src, 8);
    std::memcpy(&last, src + n - 8, 8);
    if (NeedsAttention(first, last, html)) return false;
    std::memcpy(dst, &first, 8);
    std::memcpy(dst + n - 8, &last, 8);
    return true;
  }
  if (n >= 4) {
    uint32_t first, last;
    std::memcpy(&first, src, 4);
    std::memcpy(&last, src + n - 4, 4);
    const uint64_t both = first | uint64_t{last} << 32;
    if (NeedsAttention(both, both, html)) return false;
    std::memcpy(dst, &first, 4);
    std::memcpy(dst + n - 4, &last, 4);
    return true;
  }
  for (size_t i = 0; i < n; ++i) {
    if (NeedsAttention(static_cast<unsigned char>(src[i]), html)) return false;
    dst[i] = src[i];
  }
  return true;
}

}  // namespace zestor
