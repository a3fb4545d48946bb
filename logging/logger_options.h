// The options a structured logger is made from. Every field is optional; the
// zero value of the record means all defaults.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "logging/level.h"
#include "logging/output.h"
#include "logging/time.h"
#include "logging/value.h"

namespace logging {

class Logger;

enum class ColorOption : int32_t {
  ColorOff = 0,
  AutoColor = 1,   // on unless the output says it cannot show colour
  ForceColor = 2,  // always on
};

using TimeFn = std::function<Time()>;
// Answers true for a record that must be dropped. Gets the call's own
// arguments (not the implied fields of With).
using ExcludeFn = std::function<bool(Level, std::string_view message, std::span<const Arg> args)>;
using SubloggerHookFn = std::function<std::shared_ptr<Logger>(std::shared_ptr<Logger>)>;

struct LoggerOptions {
  // Shown as "@module", or before the message in lines.
  std::string Name{};
  // Minimum level written; NoLevel means info.
  logging::Level Level = logging::Level::NoLevel;
  // Where records go; null means StderrAtStart().
  std::shared_ptr<logging::Output> Output{};
  // Serialises formatting and writing; null means a new lock for this root.
  std::shared_ptr<std::mutex> Mutex{};
  bool JSONFormat = false;
  // When false, "<", ">" and "&" inside JSON strings are written as \u escapes.
  bool JSONEscapeDisabled = false;
  // Adds the caller's source location ("@caller", or path:line in lines).
  //
  // Locations are never found by walking the stack: each logging operation
  // takes a std::source_location that defaults to its caller's position, and
  // a layer that logs on behalf of its own caller passes that caller's
  // location through. AdditionalLocationOffset is kept for the arithmetic of
  // the logger's caller offset (0 means no location, else the offset plus 3)
  // but does not change which location is shown.
  bool IncludeLocation = false;
  int AdditionalLocationOffset = 0;
  // A date layout written with the reference time Mon Jan 2 15:04:05 MST 2006
  // (e.g. "2006-01-02 15:04:05.000"); empty means the format's default.
  std::string TimeFormat{};
  // Time source; null means Time::Now.
  logging::TimeFn TimeFn{};
  bool DisableTime = false;
  ColorOption Color = ColorOption::ColorOff;
  // Colour only the level tag.
  bool ColorHeaderOnly = false;
  // Colour the level tag and the field keys.
  bool ColorHeaderAndFields = false;
  ExcludeFn Exclude{};
  // Sub-loggers get their own copy of the level.
  bool IndependentLevels = false;
  // Sub-loggers follow later level changes of their ancestors.
  bool SyncParentLevel = false;
  // Applied to every logger made by With, Named and ResetNamed; its result is
  // what those return. It must not call them on the logger it is given, which
  // would run the hook again without end.
  SubloggerHookFn SubloggerHook{};
};

// How the standard adapter turns written text into records.
struct StandardLoggerOptions {
  // Take the level from a "[LEVEL]" prefix.
  bool InferLevels = false;
  // Skip a leading time stamp before looking for the prefix.
  bool InferLevelsWithTimestamp = false;
  // Write every record at this level (after removing any level prefix);
  // NoLevel means not forced.
  logging::Level ForceLevel = logging::Level::NoLevel;
};

}  // namespace logging
