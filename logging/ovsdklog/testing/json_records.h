// Test helper: splits logger output into JSON records and reads each flat
// record into a map from key to value. Strings are unescaped (strictly: a
// string the logger could not have written does not parse); other values
// (numbers, booleans, null) are kept as their literal text. Nested values are
// not supported (the records under test have none). A record with a repeated
// key does not parse.
#pragma once

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_string.h"

namespace ovsdklog::testing {

using JsonRecord = std::map<std::string, std::string>;

class FlatJsonReader {
 public:
  explicit FlatJsonReader(const std::string& text) : text_(text) {}

  std::optional<JsonRecord> Read() {
    JsonRecord record;
    SkipBlanks();
    if (!Take('{')) return std::nullopt;
    SkipBlanks();
    if (Take('}')) return End(record);
    for (;;) {
      SkipBlanks();
      std::optional<std::string> key = String();
      if (!key) return std::nullopt;
      SkipBlanks();
      if (!Take(':')) return std::nullopt;
      SkipBlanks();
      std::optional<std::string> value;
      if (pos_ < text_.size() && text_[pos_] == '"') {
        value = String();
      } else {
        size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '}') ++pos_;
        value = text_.substr(start, pos_ - start);
      }
      if (!value) return std::nullopt;
      // A key written twice is a fault of the record, not a later-wins rule.
      if (!record.emplace(*key, *value).second) return std::nullopt;
      SkipBlanks();
      if (Take(',')) continue;
      if (Take('}')) return End(record);
      return std::nullopt;
    }
  }

 private:
  std::optional<JsonRecord> End(JsonRecord& record) {
    SkipBlanks();
    if (pos_ != text_.size()) return std::nullopt;
    return record;
  }
  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n')) ++pos_;
  }
  bool Take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // A string as the logger writes it: valid UTF-8, controls escaped, and
  // surrogates only in pairs.
  std::optional<std::string> String() {
    if (pos_ >= text_.size() || text_[pos_] != '"') return std::nullopt;
    const size_t end = zestor::JSONStringEnd(text_, pos_ + 1);
    if (end == text_.size()) return std::nullopt;
    std::optional<std::string> text =
        zestor::DecodeJSONString(std::string_view(text_).substr(pos_ + 1, end - pos_ - 1), {});
    pos_ = end + 1;
    return text;
  }

  const std::string& text_;
  size_t pos_ = 0;
};

// One record per line; a line that is not a flat JSON object fails the parse.
inline std::optional<std::vector<JsonRecord>> ParseRecords(const std::string& output) {
  std::vector<JsonRecord> records;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::optional<JsonRecord> record = FlatJsonReader(line).Read();
    if (!record) return std::nullopt;
    records.push_back(*record);
  }
  return records;
}

}  // namespace ovsdklog::testing
