#include "protocol/ovprotov6/ov6server/argument_masking.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "common/text.h"
#include "protocol/ovtypes/msgpack_reader.h"

namespace ov6server {
namespace {

bool IsTextCode(uint8_t code) {
  return (code >= 0xa0 && code <= 0xbf) || (code >= 0xd9 && code <= 0xdb) ||
         (code >= 0xc4 && code <= 0xc6);
}
bool IsArrayCode(uint8_t code) {
  return (code >= 0x90 && code <= 0x9f) || code == 0xdc || code == 0xdd;
}
bool IsMapCode(uint8_t code) {
  return (code >= 0x80 && code <= 0x8f) || code == 0xde || code == 0xdf;
}

// The distinct texts found so far; with `within`, only those that occur in
// it, as they are or quoted.
class Collected {
 public:
  explicit Collected(std::optional<std::string_view> within) : within_(within) {}

  void Add(std::string text) {
    if (within_ && !Occurs(text)) return;
    texts_.insert(std::move(text));
  }
  std::unordered_set<std::string>& Texts() { return texts_; }

 private:
  bool Occurs(const std::string& text) const {
    // Neither form fits into a shorter text.
    if (text.size() > within_->size()) return false;
    if (within_->find(text) != std::string_view::npos) return true;
    // A quoted form without escapes holds the text itself.
    if (!MayBeEscaped(text)) return false;
    return within_->find(zestor::Quote(text)) != std::string_view::npos;
  }

  // Whether quoting could write any byte of `text` other than as it is:
  // anything but printable ASCII, and the quotation mark and backslash.
  static bool MayBeEscaped(std::string_view text) {
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') return true;
    }
    return false;
  }

  std::optional<std::string_view> within_;
  std::unordered_set<std::string> texts_;
};

// Items follow one another in the bytes, children right after their header,
// so reading headers and skipping scalars visits every text without
// recursion, whatever the nesting.
void CollectMsgPackTexts(std::string_view bytes, size_t max_items, Collected& texts) {
  ovtypes::MsgPackReader reader(bytes);
  for (size_t items = 0; reader.Remaining() > 0 && items < max_items; ++items) {
    zestor::Result<uint8_t> code = reader.PeekCode();
    if (!code.ok()) return;
    if (IsTextCode(*code)) {
      zestor::Result<std::string> text = reader.ReadString();
      if (!text.ok()) return;
      texts.Add(std::move(text).value());
    } else if (IsArrayCode(*code)) {
      if (!reader.ReadArrayHeader().ok()) return;
    } else if (IsMapCode(*code)) {
      if (!reader.ReadMapHeader().ok()) return;
    } else if (reader.Skip()) {
      return;
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hexadecimal digits at `at`, or nullopt.
std::optional<uint32_t> Hex4(std::string_view raw, size_t at) {
  if (at + 4 > raw.size()) return std::nullopt;
  uint32_t value = 0;
  for (size_t k = 0; k < 4; ++k) {
    const int digit = HexDigit(raw[at + k]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

// The string's escapes decoded, or nullopt when one is malformed.
std::optional<std::string> DecodeJsonString(std::string_view raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out += raw[i];
      continue;
    }
    if (++i >= raw.size()) return std::nullopt;
    switch (raw[i]) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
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
        std::optional<uint32_t> cp = Hex4(raw, i + 1);
        if (!cp) return std::nullopt;
        i += 4;
        // A surrogate pair stands for one code point above U+FFFF.
        if (*cp >= 0xd800 && *cp <= 0xdbff && i + 2 < raw.size() && raw[i + 1] == '\\' &&
            raw[i + 2] == 'u') {
          std::optional<uint32_t> low = Hex4(raw, i + 3);
          if (low && *low >= 0xdc00 && *low <= 0xdfff) {
            cp = 0x10000 + ((*cp - 0xd800) << 10) + (*low - 0xdc00);
            i += 6;
          }
        }
        zestor::AppendUtf8(out, static_cast<char32_t>(*cp));
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

// Every string of the JSON text, as written and decoded. Strings are found
// by their quotes alone, so malformed JSON still yields what it holds.
void CollectJsonTexts(std::string_view json, size_t max_items, Collected& texts) {
  size_t i = 0;
  for (size_t items = 0; items < max_items && (i = json.find('"', i)) != std::string_view::npos;
       ++items) {
    size_t end = i + 1;
    while (end < json.size() && json[end] != '"') end += json[end] == '\\' ? 2 : 1;
    const std::string_view raw = json.substr(i + 1, std::min(end, json.size()) - i - 1);
    texts.Add(std::string(raw));
    if (std::optional<std::string> decoded = DecodeJsonString(raw)) texts.Add(*decoded);
    i = end + 1;
  }
}

// Replaces every occurrence of `needle` (not empty) in `text` by "***".
void ReplaceAll(std::string& text, std::string_view needle) {
  size_t at = text.find(needle);
  if (at == std::string::npos) return;
  std::string out;
  size_t from = 0;
  while (at != std::string::npos) {
    out.append(text, from, at - from);
    out += "***";
    from = at + needle.size();
    at = text.find(needle, from);
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

}  // namespace

std::vector<std::string> ArgumentTexts(
    const std::vector<std::optional<ovprotov6::DynamicValue>>& arguments,
    std::optional<std::string_view> within, size_t max_items) {
  Collected collected(within);
  for (const std::optional<ovprotov6::DynamicValue>& argument : arguments) {
    if (!argument) continue;
    if (argument->MsgPack) CollectMsgPackTexts(*argument->MsgPack, max_items, collected);
    if (argument->JSON) CollectJsonTexts(*argument->JSON, max_items, collected);
  }
  std::unordered_set<std::string>& texts = collected.Texts();
  texts.erase("");
  std::vector<std::string> sorted(texts.begin(), texts.end());
  // Longest first, so a text is masked whole before any text inside it.
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  return sorted;
}

std::string MaskArgumentTexts(std::string text, const std::vector<std::string>& texts) {
  for (const std::string& argument : texts) {
    // Neither form fits into a shorter text.
    if (argument.empty() || argument.size() > text.size()) continue;
    ReplaceAll(text, zestor::Quote(argument));
    if (argument.size() >= kMinMaskedLength) ReplaceAll(text, argument);
  }
  return text;
}

}  // namespace ov6server
