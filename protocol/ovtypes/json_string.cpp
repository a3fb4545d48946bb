/*
 * Builds JSON string literals from arbitrary bytes, going through ASCII one byte at a time and
 * through the rest one decoded character at a time.
 */
#include "protocol/ovtypes/json_string.h"

#include "common/text.h"

namespace ovtypes {

void AppendJSONString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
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
          if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    size_t size;
    const char32_t cp = zestor::DecodeUtf8(text, i, size);
    // Only an invalid byte decodes to U+FFFD with size 1. A real U+FFFD takes three bytes and is
    // copied unchanged below.
    if (cp == 0xFFFD && size == 1) {
      out += "\\ufffd";
    } else if (cp == 0x2028) {
      out += "\\u2028";
    } else if (cp == 0x2029) {
      out += "\\u2029";
    } else {
      out.append(text.substr(i, size));
    }
    i += size;
  }
  out += '"';
}

std::string JSONString(std::string_view text) {
  std::string out;
  // Room for the text and its two quotation marks; escapes make the string grow further.
  out.reserve(text.size() + 2);
  AppendJSONString(out, text);
  return out;
}

}  // namespace ovtypes
