/*
 * Returns a copy of text that is already valid UTF-8, and otherwise walks it once, copying good
 * sequences and putting a replacement character for each bad byte.
 */
#include "protocol/ovprotov6/ov6server/valid_utf8.h"

#include "common/text.h"

namespace ov6server {

std::string ValidUTF8(std::string_view text) {
  if (zestor::IsValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t size = 0;
    char32_t cp = zestor::DecodeUtf8(text, pos, size);
    if (size == 0) size = 1;  // never loop in place
    // Size 1 marks a bad byte; a real U+FFFD in the text takes three bytes and is copied below
    // like other characters.
    if (cp == U'\uFFFD' && size == 1) {
      zestor::AppendUtf8(out, U'\uFFFD');
    } else {
      out.append(text.substr(pos, size));
    }
    pos += size;
  }
  return out;
}

}  // namespace ov6server
