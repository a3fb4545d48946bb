#include "protocol/ovprotov6/ov6server/argument_masking.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "common/json_string.h"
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

// The string's escapes decoded, or nullopt when one is malformed. The
// arguments' bytes are taken as they come: raw controls and invalid UTF-8
// stay as they are, and a lone surrogate escape becomes its three-byte form.
std::optional<std::string> DecodeJsonString(std::string_view raw) {
  using Rules = zestor::JSONStringDecoding;
  Rules rules;
  rules.invalid_utf8 = Rules::InvalidUtf8::kKeep;
  rules.lone_surrogate = Rules::LoneSurrogate::kEncode;
  rules.raw_control = Rules::RawControl::kKeep;
  return zestor::DecodeJSONString(raw, rules);
}

// Every string of the JSON text, as written and decoded. Strings are found
// by their quotes alone, so malformed JSON still yields what it holds.
void CollectJsonTexts(std::string_view json, size_t max_items, Collected& texts) {
  size_t i = 0;
  for (size_t items = 0; items < max_items && (i = json.find('"', i)) != std::string_view::npos;
       ++items) {
    const size_t end = zestor::JSONStringEnd(json, i + 1);
    const std::string_view raw = json.substr(i + 1, end - i - 1);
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
