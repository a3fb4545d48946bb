/*
 * Rewrites one line of a plug-in's error output for reading, or drops it when its level is too
 * low. FormatLogLine hands the line to ParseRecord, which splits a JSON object into its known "@"
 * members and the remaining fields. A line that does not parse comes back unchanged. ParseLogLevel
 * serves the filter, which relies on the order of the enum values.
 */
#include "tools/zestor-call/log_record.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "common/text.h"
#include "protocol/ovtypes/json_decoder.h"

namespace zestor::call {
namespace {

// Strings are held decoded and other values as their JSON text. A member absent from the record
// leaves its text empty, and fields keep the order of the input.
struct Record {
  std::string level;
  std::string message;
  std::string module;
  std::string timestamp;
  std::vector<std::pair<std::string, std::string>> fields;  // key, shown value
};

// Unquoted, a value such as a b would blur where one key=value ends and the next begins. The cast
// matters where char is signed: UTF-8 bytes above 0x7f would be negative and count as control
// characters.
bool NeedsQuotes(std::string_view text) {
  if (text.empty()) return true;
  return std::any_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '"' || c == '=' || static_cast<unsigned char>(c) < 0x20;
  });
}

// Parses a JSON object record; nothing when the line is no JSON object.
std::optional<Record> ParseRecord(std::string_view line) {
  // Blanks are not skipped, so an indented object counts as plain text.
  if (line.empty() || line.front() != '{' || !ovtypes::ValidateJSON(line).ok()) {
    return std::nullopt;
  }
  ovtypes::JSONDecoder decoder(line);
  zestor::Result<ovtypes::JSONToken> open = decoder.Token();
  if (!open.ok() || !open->IsDelim('{')) return std::nullopt;
  Record record;
  while (decoder.More()) {
    zestor::Result<ovtypes::JSONToken> key = decoder.Token();
    if (!key.ok()) return std::nullopt;
    // Takes the value whole, so a nested object or array is shown as its JSON text.
    zestor::Result<std::string_view> raw = decoder.RawValue();
    if (!raw.ok()) return std::nullopt;
    std::string text(*raw);
    if (!text.empty() && text.front() == '"') {
      ovtypes::JSONDecoder value_decoder(*raw);
      zestor::Result<ovtypes::JSONToken> value = value_decoder.Token();
      if (!value.ok()) return std::nullopt;
      text = value->text;
    }
    // A repeated "@" member overwrites the earlier one, while repeated other keys are all listed.
    if (key->text == "@level") {
      record.level = text;
    } else if (key->text == "@message") {
      record.message = text;
    } else if (key->text == "@module") {
      record.module = text;
    } else if (key->text == "@timestamp") {
      record.timestamp = text;
    } else if (key->text == "@caller") {
      continue;
    } else {
      // The raw text decides: an array such as ["a"] contains quotes too but is no string, so it
      // is left as it is.
      const bool quote = (*raw).front() == '"' && NeedsQuotes(text);
      record.fields.emplace_back(key->text, quote ? zestor::Quote(text) : text);
    }
  }
  return record;
}

}  // namespace

std::optional<LogLevel> ParseLogLevel(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "trace") return LogLevel::kTrace;
  if (lower == "debug") return LogLevel::kDebug;
  if (lower == "info") return LogLevel::kInfo;
  if (lower == "warn") return LogLevel::kWarn;
  if (lower == "error") return LogLevel::kError;
  return std::nullopt;
}

std::optional<std::string> FormatLogLine(std::string_view line, LogLevel minimum) {
  std::optional<Record> record = ParseRecord(line);
  if (!record) return std::string(line);
  // "all" and unknown level names are shown at every level.
  const std::optional<LogLevel> level = ParseLogLevel(record->level);
  // With minimum kInfo (3), a debug record (2) is dropped and a warn record (4) stays.
  if (level && *level < minimum) return std::nullopt;
  std::string tag = record->level;
  std::transform(tag.begin(), tag.end(), tag.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  std::string out;
  if (!record->timestamp.empty()) out += record->timestamp + " ";
  out += "[" + tag + "] ";
  if (!record->module.empty()) out += record->module + ": ";
  out += record->message;
  for (const auto& [key, value] : record->fields) out += " " + key + "=" + value;
  return out;
}

}  // namespace zestor::call
