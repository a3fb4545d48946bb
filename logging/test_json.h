// A strict little JSON reader for the logger's tests: parses one value and
// keeps object members in their written order, so tests can check both the
// content and the layout of a record.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json_string.h"

namespace logging::testing {

// One parsed value. Which of the other members are filled depends on `type`; numbers keep their
// literal so that tests can check how they were written.
struct Json {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject } type = Type::kNull;
  bool boolean = false;
  std::string text;  // kNumber: the literal; kString: the decoded text
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  // Returns the first member with this key, or nullptr when there is none. The pointer refers into
  // `members` and holds as long as that vector is not changed.
  const Json* Find(std::string_view key) const {
    for (const auto& m : members) {
      if (m.first == key) return &m.second;
    }
    return nullptr;
  }
  // Repeated keys are kept, so a test can notice a member that was written twice.
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& m : members) keys.push_back(m.first);
    return keys;
  }
};

// A recursive descent reader. Each parsing step starts with pos_ on the first character of its
// item and leaves it just past the last one. After a failure the position and the value are half
// done, and Parse drops both.
class JsonReader {
 public:
  // The value in `text` (surrounding white space allowed), or nullopt.
  static std::optional<Json> Parse(std::string_view text) {
    JsonReader r(text);
    Json v;
    r.SkipSpace();
    if (!r.Value(v, 0)) return std::nullopt;
    r.SkipSpace();
    // Anything left after the value is an error, so two records run together do not pass as one.
    if (r.pos_ != text.size()) return std::nullopt;
    return v;
  }

 private:
  explicit JsonReader(std::string_view t) : s_(t) {}
  void SkipSpace() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\t' || s_[pos_] == '\r'))
      ++pos_;
  }
  bool Literal(std::string_view word) {
    // Compares a prefix only; for text such as nullx, the leftover x is refused by whoever looks
    // at the next character.
    if (s_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  bool Value(Json& v, int depth) {
    // The outermost value has depth 0 and one at depth 65 is refused, which bounds the recursion.
    if (depth > 64 || pos_ >= s_.size()) return false;
    const char c = s_[pos_];
    if (c == '{') return Object(v, depth);
    if (c == '[') return Array(v, depth);
    if (c == '"') {
      v.type = Json::Type::kString;
      return String(v.text);
    }
    if (c == 't' || c == 'f') {
      v.type = Json::Type::kBool;
      v.boolean = c == 't';
      return Literal(c == 't' ? "true" : "false");
    }
    // Leaves `type` at its default kNull, which relies on callers passing a fresh Json.
    if (c == 'n') return Literal("null");
    // Any other character lands here and fails unless it begins a number.
    return Number(v);
  }
  bool Number(Json& v) {
    const size_t start = pos_;
    if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
    const auto digits = [&] {
      const size_t d = pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      return pos_ > d;
    };
    if (!digits()) return false;
    // The comma expression steps past the point and then asks for a digit, so 1. is refused.
    if (pos_ < s_.size() && s_[pos_] == '.' && (++pos_, !digits())) return false;
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      if (!digits()) return false;
    }
    v.type = Json::Type::kNumber;
    v.text = std::string(s_.substr(start, pos_ - start));
    return true;
  }
  // A string as the logger writes it: valid UTF-8, controls escaped, and
  // surrogates only in pairs.
  bool String(std::string& out) {
    // The search starts after the opening quote, and a result equal to the size means no closing
    // quote was found. For "ab" at position 0, `end` is 3 and the text between the quotes has
    // length 2.
    const size_t end = zestor::JSONStringEnd(s_, pos_ + 1);
    if (end == s_.size()) return false;
    std::optional<std::string> text =
        zestor::DecodeJSONString(s_.substr(pos_ + 1, end - pos_ - 1), {});
    if (!text) return false;
    out = std::move(*text);
    pos_ = end + 1;
    return true;
  }
  bool Array(Json& v, int depth) {
    v.type = Json::Type::kArray;
    ++pos_;
    SkipSpace();
    // The empty array is settled before the loop. Inside it a comma must be followed by another
    // value, so [1,] fails.
    if (pos_ < s_.size() && s_[pos_] == ']') return ++pos_, true;
    while (true) {
      Json item;
      SkipSpace();
      if (!Value(item, depth + 1)) return false;
      v.items.push_back(std::move(item));
      SkipSpace();
      if (pos_ >= s_.size()) return false;
      if (s_[pos_] == ']') return ++pos_, true;
      // The position moves past the character as it is tested, so after a comma the loop continues
      // at the next item.
      if (s_[pos_++] != ',') return false;
    }
  }
  bool Object(Json& v, int depth) {
    v.type = Json::Type::kObject;
    ++pos_;
    SkipSpace();
    if (pos_ < s_.size() && s_[pos_] == '}') return ++pos_, true;
    while (true) {
      SkipSpace();
      // A key has to be a string, which also refuses a closing brace straight after a comma.
      if (pos_ >= s_.size() || s_[pos_] != '"') return false;
      std::string key;
      if (!String(key)) return false;
      SkipSpace();
      if (pos_ >= s_.size() || s_[pos_++] != ':') return false;
      SkipSpace();
      Json value;
      if (!Value(value, depth + 1)) return false;
      // Duplicate keys are appended like any others, in written order.
      v.members.emplace_back(std::move(key), std::move(value));
      SkipSpace();
      if (pos_ >= s_.size()) return false;
      if (s_[pos_] == '}') return ++pos_, true;
      if (s_[pos_++] != ',') return false;
    }
  }

  // A view of the caller's text; the reader exists only within Parse, while that text is alive.
  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace logging::testing
