// The plug-in's standard error, made readable: each JSON log record becomes
// one line,
//   2026-12-20T07:47:21.123456Z [DEBUG] sdk.proto: Received request: ov_rpc=CallFunction ...
// and records below a chosen level are left out. Lines that are not JSON
// records are shown as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zestor::call {

enum class LogLevel { kTrace = 1, kDebug, kInfo, kWarn, kError };

// "trace", "debug", "info", "warn" or "error", in any case.
std::optional<LogLevel> ParseLogLevel(std::string_view text);

// The readable form of one line of standard error (without its line end), or
// nothing when it is a record below `minimum`. A record's "@caller" is left
// out; its other fields follow the message as key=value, texts quoted when
// they hold blanks, quotes or control characters, or are empty.
std::optional<std::string> FormatLogLine(std::string_view line, LogLevel minimum);

}  // namespace zestor::call
