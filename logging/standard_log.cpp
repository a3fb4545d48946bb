// The standard adapter: plain text written by code that knows nothing of
// levels or fields becomes records.
#include <array>

#include "logging/logger.h"

namespace logging {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Removes the longest prefix that can belong to a time stamp.
std::string_view TrimTimestamp(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    const bool stamp = (c >= '0' && c <= '9') || IsSpace(c) || c == ':' || c == '/' || c == '.' ||
                       c == '+' || c == '-' || c == 'T' || c == 'Z';
    if (!stamp) break;
    ++i;
  }
  return s.substr(i);
}

struct Prefix {
  std::string_view text;
  Level level;
};
constexpr std::array<Prefix, 6> kPrefixes = {{{"[TRACE]", Level::Trace},
                                              {"[DEBUG]", Level::Debug},
                                              {"[INFO]", Level::Info},
                                              {"[WARN]", Level::Warn},
                                              {"[ERROR]", Level::Error},
                                              {"[ERR]", Level::Error}}};

// The level named by a leading "[LEVEL]" tag and the text after it, or info
// and the whole text.
std::pair<Level, std::string_view> PickLevel(std::string_view s) {
  for (const Prefix& p : kPrefixes) {
    if (s.substr(0, p.text.size()) == p.text) return {p.level, TrimSpace(s.substr(p.text.size()))};
  }
  return {Level::Info, s};
}

}  // namespace

zestor::Error StandardLogWriter::Write(std::string_view bytes,
                                       const std::source_location& location) {
  std::string_view text = bytes;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  if (options_.ForceLevel != Level::NoLevel) {
    logger_->LogRecord(options_.ForceLevel, PickLevel(text).second, {}, location);
  } else if (options_.InferLevels) {
    if (options_.InferLevelsWithTimestamp) text = TrimTimestamp(text);
    const auto [level, message] = PickLevel(text);
    logger_->LogRecord(level, message, {}, location);
  } else {
    logger_->LogRecord(Level::Info, text, {}, location);
  }
  return {};
}

void StandardLog::Print(std::string_view text, Loc loc) {
  if (!text.empty() && text.back() == '\n') {
    (void)writer_->Write(text, loc);
    return;
  }
  std::string line(text);
  line += '\n';
  (void)writer_->Write(line, loc);
}

}  // namespace logging
