#include "logging/level.h"

#include <cctype>
#include <string>

namespace logging {

std::string_view LevelString(Level level) {
  switch (level) {
    case Level::NoLevel:
      return "none";
    case Level::Trace:
      return "trace";
    case Level::Debug:
      return "debug";
    case Level::Info:
      return "info";
    case Level::Warn:
      return "warn";
    case Level::Error:
      return "error";
    case Level::Off:
      return "off";
  }
  // A cast can give a number with no enumerator, such as 7; it matches no case and ends here.
  return "unknown";
}

std::string_view LevelLineTag(Level level) {
  switch (level) {
    case Level::Trace:
      return "[TRACE]";
    case Level::Debug:
      return "[DEBUG]";
    case Level::Info:
      return "[INFO] ";
    case Level::Warn:
      return "[WARN] ";
    case Level::Error:
      return "[ERROR]";
    default:
      return "[?????]";
  }
}

std::string_view LevelJSONName(Level level) {
  switch (level) {
    case Level::Trace:
      return "trace";
    case Level::Debug:
      return "debug";
    case Level::Info:
      return "info";
    case Level::Warn:
      return "warn";
    case Level::Error:
      return "error";
    default:
      return "all";
  }
}

Level LevelFromString(std::string_view text) {
  // The cast matters because std::isspace is undefined for a negative char.
  const auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "trace") return Level::Trace;
  if (lower == "debug") return Level::Debug;
  if (lower == "info") return Level::Info;
  if (lower == "warn") return Level::Warn;
  if (lower == "error") return Level::Error;
  if (lower == "off") return Level::Off;
  return Level::NoLevel;
}

}  // namespace logging
