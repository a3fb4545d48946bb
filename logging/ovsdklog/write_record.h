// The shared write path of the SDK, subsystem and provider loggers: the
// configuration's fields merged with the call's fields, then omission, then
// masking, then one record through the structured logger.
#pragma once

#include <source_location>
#include <span>
#include <string_view>

#include "logging/level.h"
#include "logging/logger.h"
#include "logging/ovsdklog/logger_opts.h"
#include "logging/value.h"

namespace ovsdklog {

// Writes a record through `logger`. `opts` (may be null) supplies the fields
// and the omission and masking rules; `additional` is a flat key, value list
// whose entries win over the configuration's fields and over earlier entries
// with the same key (keys that are not texts are skipped). `location` is the
// code that asked for the record.
void WriteRecord(logging::Logger& logger, const LoggerOpts* opts, logging::Level level,
                 std::string_view message, std::span<const logging::Arg> additional,
                 const std::source_location& location);

// Replaces, in `text`, each match of each regex and each occurrence of each
// (non-empty) string by "***". Returns whether anything was replaced.
bool MaskText(std::string& text, const std::vector<Regex>& regexes,
              const std::vector<std::string>& strings);

}  // namespace ovsdklog
