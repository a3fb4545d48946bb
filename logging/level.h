// Log levels: a 32-bit signed number with a text form, a line tag and a JSON
// name. Numbers outside the named range are kept as they are and render as
// "unknown".
#pragma once

#include <cstdint>
#include <string_view>

namespace logging {

enum class Level : int32_t {
  NoLevel = 0,
  Trace = 1,
  Debug = 2,
  Info = 3,
  Warn = 4,
  Error = 5,
  Off = 6,
};

// The level a logger uses when none is given.
inline constexpr Level kDefaultLevel = Level::Info;

// "none", "trace", "debug", "info", "warn", "error", "off"; "unknown" otherwise.
std::string_view LevelString(Level level);

// The seven-character tag that starts a line record: "[TRACE]", "[DEBUG]",
// "[INFO] ", "[WARN] ", "[ERROR]"; "[?????]" for every other number.
std::string_view LevelLineTag(Level level);

// The "@level" value of a JSON record: "trace" ... "error"; "all" otherwise.
std::string_view LevelJSONName(Level level);

// Reads a level name, ignoring surrounding white space and case: "trace",
// "debug", "info", "warn", "error", "off". Anything else gives NoLevel.
Level LevelFromString(std::string_view text);

}  // namespace logging
