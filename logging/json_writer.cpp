#include "logging/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "common/text.h"

namespace logging {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendUnicodeEscape(std::string& out, uint32_t cp) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(cp >> shift) & 0xF];
}

}  // namespace

namespace {

// For each byte: 0 copied as is, 1 escaped always, 2 escaped when HTML
// characters are, 3 the start of a multi-byte sequence.
struct ByteClasses {
  uint8_t cls[256];
  constexpr ByteClasses() : cls() {
    for (int b = 0; b < 256; ++b) {
      cls[b] = b < 0x20 || b == '"' || b == '\\' ? 1 : b >= 0x80 ? 3 : 0;
    }
    cls[static_cast<int>('<')] = 2;
    cls[static_cast<int>('>')] = 2;
    cls[static_cast<int>('&')] = 2;
  }
};
constexpr ByteClasses kClasses;

using json_writer_internal::kSpecialBytes;

#if defined(__SSE2__)
constexpr size_t kBlock = 16;

// Whether any of the 16 bytes at `p` may need escaping; bytes from 0x80
// count (the start or middle of a multi-byte sequence, which must be checked).
inline bool AnySpecialBlock(const unsigned char* p, bool escape_html) {
  return json_writer_internal::Special128(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), escape_html);
}
#else
constexpr size_t kBlock = 8;

// Whether any of the 8 bytes at `p` may need escaping.
inline bool AnySpecialBlock(const unsigned char* p, bool escape_html) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  return json_writer_internal::Special64(x, escape_html) != 0;
}
#endif

// The offset from which bytes may need escaping (a block start or the first
// such byte), or the size when none does.
inline size_t FirstSpecialBlock(const unsigned char* p, size_t n, bool escape_html) {
  if (n < kBlock) {  // short texts, most keys among them: byte by byte
    const bool* special = kSpecialBytes.special[escape_html ? 1 : 0];
    for (size_t i = 0; i < n; ++i) {
      if (special[p[i]]) return i;
    }
    return n;
  }
  size_t i = 0;
  for (; n - i >= kBlock; i += kBlock) {
    if (AnySpecialBlock(p + i, escape_html)) return i;
  }
  // The last block overlaps bytes already checked rather than reading past the end.
  if (i < n && AnySpecialBlock(p + n - kBlock, escape_html)) return i;
  return n;
}

}  // namespace

void AppendJSONString(std::string& out, std::string_view text, bool escape_html) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  const size_t first = FirstSpecialBlock(p, n, escape_html);
  if (first == n) {  // the common case: nothing to escape
    const size_t old = out.size();
    out.resize(old + n + 2);
    char* d = out.data() + old;
    d[0] = '"';
    std::memcpy(d + 1, p, n);
    d[n + 1] = '"';
    return;
  }
  out += '"';
  size_t start = 0;  // start of the pending run of bytes copied unchanged
  size_t i = first;
  while (i < n) {
    const uint8_t c = kClasses.cls[p[i]];
    if (c == 0 || (c == 2 && !escape_html)) {
      ++i;
      i += FirstSpecialBlock(p + i, n - i, escape_html);  // skip what needs nothing
      continue;
    }
    if (c == 3) {
      size_t size = 0;
      const char32_t cp = zestor::DecodeUtf8(text, i, size);
      if (cp == 0xFFFD && size == 1) {
        out.append(text.data() + start, i - start);
        out += "\\ufffd";
        start = ++i;
      } else if (cp == 0x2028 || cp == 0x2029) {
        out.append(text.data() + start, i - start);
        AppendUnicodeEscape(out, static_cast<uint32_t>(cp));
        i += size;
        start = i;
      } else {
        i += size;
      }
      continue;
    }
    out.append(text.data() + start, i - start);
    switch (p[i]) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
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
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        AppendUnicodeEscape(out, p[i]);
    }
    start = ++i;
  }
  out.append(text.data() + start, n - start);
  out += '"';
}

bool IsPlainJSONString(std::string_view text, bool escape_html) {
  return FirstSpecialBlock(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                           escape_html) == text.size();
}

void AppendPlainJSONKey(std::string& out, std::string_view key) {
  const size_t old = out.size();
  out.resize(old + key.size() + 3);
  char* d = out.data() + old;
  *d++ = '"';
  std::memcpy(d, key.data(), key.size());
  d += key.size();
  *d++ = '"';
  *d = ':';
}

void AppendPlainJSONMember(std::string& out, std::string_view key, std::string_view value) {
  const size_t old = out.size();
  out.resize(old + key.size() + value.size() + 5);
  char* d = out.data() + old;
  *d++ = '"';
  std::memcpy(d, key.data(), key.size());
  d += key.size();
  *d++ = '"';
  *d++ = ':';
  *d++ = '"';
  std::memcpy(d, value.data(), value.size());
  d += value.size();
  *d = '"';
}

void AppendJSONInt(std::string& out, int64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

void AppendJSONUint(std::string& out, uint64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

bool AppendJSONFloat(std::string& out, double value) {
  if (!std::isfinite(value)) return false;
  char buf[64];
  const double magnitude = std::fabs(value);
  if (magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    out.append(buf, r.ptr);
    return true;
  }
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  // Exponents are written without padding zeros: 1e-07 becomes 1e-7.
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  const size_t e = s.find('e');
  out.append(s.substr(0, e + 2));  // mantissa, "e" and the sign
  std::string_view digits = s.substr(e + 2);
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  out.append(digits);
  return true;
}

}  // namespace logging
