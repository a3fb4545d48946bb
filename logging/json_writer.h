// Small JSON writing helpers for log records: strings with standard escaping
// (and optionally the HTML-sensitive characters), and numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace logging {

// Appends `text` as a JSON string. Invalid UTF-8 bytes become \ufffd; U+2028
// and U+2029 are always escaped; with `escape_html`, "<", ">" and "&" become
// \u003c, \u003e and \u0026.
void AppendJSONString(std::string& out, std::string_view text, bool escape_html);

// Whether `text` can be written between quotes as it is (nothing to escape).
bool IsPlainJSONString(std::string_view text, bool escape_html);

// Appends `"key":` given that IsPlainJSONString(key), in one step.
void AppendPlainJSONKey(std::string& out, std::string_view key);

// Appends `"key":"value"` given that both are plain, in one step.
void AppendPlainJSONMember(std::string& out, std::string_view key, std::string_view value);

// Copies the `n` bytes at `src` to `dst` when none of them needs escaping
// (the same bytes IsPlainJSONString refuses) and returns true; otherwise
// returns false, with `dst[0, n)` overwritten by an unspecified part of the
// text. `dst` must have room for `n` bytes. Scans and copies in one pass.
inline bool CopyIfPlainJSON(char* dst, const char* src, size_t n, bool escape_html);

void AppendJSONInt(std::string& out, int64_t value);
void AppendJSONUint(std::string& out, uint64_t value);

// Appends the shortest text that reads back as `value`: plain decimals for
// magnitudes in [1e-6, 1e21), exponent form otherwise. Returns false (and
// appends nothing) for NaN and infinities, which JSON cannot hold.
bool AppendJSONFloat(std::string& out, double value);

// ---- Inline definitions ---------------------------------------------------

namespace json_writer_internal {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Nonzero when some byte of `x` equals `b` (exact for the existence).
inline uint64_t HasByte(uint64_t x, uint8_t b) {
  const uint64_t y = x ^ (kOnes * b);
  return (y - kOnes) & ~y & kHighs;
}

// Nonzero when some byte of `x` may need escaping: from 0x80 (checked by
// the general writer), below 0x20, '"', '\\' and, with `html`, '<' '>' '&'.
inline uint64_t Special64(uint64_t x, bool html) {
  uint64_t s =
      (x & kHighs) | ((x - kOnes * 0x20) & ~x & kHighs) | HasByte(x, '"') | HasByte(x, '\\');
  if (html) s |= HasByte(x, '<') | HasByte(x, '>') | HasByte(x, '&');
  return s;
}

// Whether a byte needs more than copying: [0] without HTML escaping, [1] with.
// Bytes from 0x80 count: the general writer checks their UTF-8.
struct SpecialBytes {
  bool special[2][256];
  constexpr SpecialBytes() : special() {
    for (int b = 0; b < 256; ++b) {
      const bool always = b < 0x20 || b == '"' || b == '\\' || b >= 0x80;
      special[0][b] = always;
      special[1][b] = always || b == '<' || b == '>' || b == '&';
    }
  }
};
inline constexpr SpecialBytes kSpecialBytes;

#if defined(__SSE2__)
// Whether some byte of `x` may need escaping (the bytes Special64 names).
inline bool Special128(__m128i x, bool html) {
  // The signed compare below 0x20 also catches every byte from 0x80.
  const __m128i low = _mm_cmplt_epi8(x, _mm_set1_epi8(0x20));
  const __m128i backslash = _mm_cmpeq_epi8(x, _mm_set1_epi8('\\'));
  __m128i m;
  if (html) {
    // '"' (0x22) and '&' (0x26) are the only bytes that setting bit 2
    // turns into 0x26; '<' (0x3c) and '>' (0x3e) the only ones that
    // setting bit 1 turns into 0x3e.
    const __m128i quote_amp =
        _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(0x04)), _mm_set1_epi8('&'));
    const __m128i angles = _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(0x02)), _mm_set1_epi8('>'));
    m = _mm_or_si128(_mm_or_si128(low, backslash), _mm_or_si128(quote_amp, angles));
  } else {
    m = _mm_or_si128(_mm_or_si128(low, backslash), _mm_cmpeq_epi8(x, _mm_set1_epi8('"')));
  }
  return _mm_movemask_epi8(m) != 0;
}
#endif

}  // namespace json_writer_internal

inline bool CopyIfPlainJSON(char* dst, const char* src, size_t n, bool escape_html) {
  using namespace json_writer_internal;
#if defined(__SSE2__)
  const auto special = [escape_html](__m128i x) { return Special128(x, escape_html); };
  if (n >= 16) {
    size_t i = 0;
    for (; n - i > 16; i += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      if (special(x)) return false;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), x);
    }
    // The last block overlaps bytes already copied rather than reading past
    // the end.
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 16));
    if (special(x)) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 16), x);
    return true;
  }
  // Shorter texts: two words that may overlap, checked as one block (never
  // padded: a padding byte would itself count as special).
  if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, src, 8);
    std::memcpy(&b, src + n - 8, 8);
    if (special(_mm_set_epi64x(static_cast<long long>(b), static_cast<long long>(a)))) {
      return false;
    }
    std::memcpy(dst, &a, 8);
    std::memcpy(dst + n - 8, &b, 8);
    return true;
  }
  if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, src, 4);
    std::memcpy(&b, src + n - 4, 4);
    const uint64_t both = uint64_t{a} | (uint64_t{b} << 32);
    if (special(_mm_set1_epi64x(static_cast<long long>(both)))) return false;
    std::memcpy(dst, &a, 4);
    std::memcpy(dst + n - 4, &b, 4);
    return true;
  }
#else
  if (n >= 8) {
    size_t i = 0;
    for (; n - i > 8; i += 8) {
      uint64_t x;
      std::memcpy(&x, src + i, 8);
      if (Special64(x, escape_html) != 0) return false;
      std::memcpy(dst + i, &x, 8);
    }
    uint64_t x;
    std::memcpy(&x, src + n - 8, 8);
    if (Special64(x, escape_html) != 0) return false;
    std::memcpy(dst + n - 8, &x, 8);
    return true;
  }
  if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, src, 4);
    std::memcpy(&b, src + n - 4, 4);
    if (Special64(uint64_t{a} | (uint64_t{b} << 32), escape_html) != 0) return false;
    std::memcpy(dst, &a, 4);
    std::memcpy(dst + n - 4, &b, 4);
    return true;
  }
#endif
  const bool* special_byte = kSpecialBytes.special[escape_html ? 1 : 0];
  for (size_t i = 0; i < n; ++i) {
    if (special_byte[static_cast<unsigned char>(src[i])]) return false;
    dst[i] = src[i];
  }
  return true;
}

}  // namespace logging
