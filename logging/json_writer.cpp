#include "logging/json_writer.h"

#include <charconv>
#include <cmath>

#include "common/text.h"

namespace logging {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendUnicodeEscape(std::string& out, uint32_t cp) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(cp >> shift) & 0xF];
}

}  // namespace

void AppendJSONString(std::string& out, std::string_view text, bool escape_html) {
  out += '"';
  size_t start = 0;  // start of the pending run of bytes copied unchanged
  size_t i = 0;
  const auto flush = [&](size_t end) { out.append(text.data() + start, end - start); };
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      const bool html = escape_html && (b == '<' || b == '>' || b == '&');
      if (b >= 0x20 && b != '"' && b != '\\' && !html) {
        ++i;
        continue;
      }
      flush(i);
      switch (b) {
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
          AppendUnicodeEscape(out, b);
      }
      start = ++i;
      continue;
    }
    size_t size = 0;
    const char32_t cp = zestor::DecodeUtf8(text, i, size);
    if (cp == 0xFFFD && size == 1) {
      flush(i);
      out += "\\ufffd";
      start = ++i;
      continue;
    }
    if (cp == 0x2028 || cp == 0x2029) {
      flush(i);
      AppendUnicodeEscape(out, static_cast<uint32_t>(cp));
      i += size;
      start = i;
      continue;
    }
    i += size;
  }
  flush(i);
  out += '"';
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
