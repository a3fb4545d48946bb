// LoggerOpts: the configuration of one SDK, subsystem or provider logger, with
// the fields added to each of its records and the optional omission and
// masking rules. Options are functions applied in order to the defaults.
#pragma once

#include <re2/re2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/environment.h"
#include "common/result.h"
#include "logging/level.h"
#include "logging/ovsdklog/field_map.h"
#include "logging/output.h"
#include "logging/value.h"

namespace ovsdklog {

// A compiled regular expression; immutable, so copies may share it.
using Regex = std::shared_ptr<const RE2>;

// Compiles `pattern` (RE2 syntax) quietly; the error names what is wrong.
zestor::Result<Regex> CompileRegex(std::string_view pattern);

struct LoggerOpts {
  // Logger name; the root loggers use "sdk" or "provider" when it is empty.
  std::string Name;
  // NoLevel means the logger's default.
  logging::Level Level = logging::Level::NoLevel;
  // Records carry "@caller".
  bool IncludeLocation = true;
  int AdditionalLocationOffset = 1;
  // Null until the options are applied, which fills in the process's standard
  // error stream as it is at that moment.
  std::shared_ptr<logging::Output> Output;
  // Records carry "@timestamp".
  bool IncludeTime = true;
  // Added to every record of this logger.
  FieldMap Fields;
  // A subsystem copies the SDK root logger's fields when it is created.
  bool IncludeRootFields = false;

  std::vector<std::string> OmitLogWithFieldKeys;
  std::vector<Regex> OmitLogWithMessageRegexes;
  std::vector<std::string> OmitLogWithMessageStrings;
  std::vector<std::string> MaskFieldValuesWithFieldKeys;
  std::vector<Regex> MaskAllFieldValuesRegexes;
  std::vector<std::string> MaskAllFieldValuesStrings;
  std::vector<Regex> MaskMessageRegexes;
  std::vector<std::string> MaskMessageStrings;

  // A copy that nothing done to it changes the original: the lists are
  // copied; the field map shares its entries until one side changes them;
  // compiled regular expressions are immutable and shared.
  LoggerOpts Copy() const { return *this; }
};

using Option = std::function<LoggerOpts(LoggerOpts)>;
using Options = std::vector<Option>;

// The defaults with `options` applied in order.
LoggerOpts ApplyLoggerOpts(const Options& options);

Option WithOutput(std::shared_ptr<logging::Output> output);
// The standard error stream as it was at process start.
Option WithStderrFromInit();
Option WithoutLocation();
Option WithLogName(std::string name);
// Level from the variable named `variable`, followed by "_" and the name parts
// joined by "_" when there are parts, all upper case; read with
// LevelFromString. `environment` must outlive the option.
Option WithLevelFromEnv(std::string variable, std::vector<std::string> name_parts = {},
                        const zestor::Environment& environment = zestor::ProcessEnvironment());
// AdditionalLocationOffset = n + 1.
Option WithAdditionalLocationOffset(int n);
Option WithRootFields();

// The environment variable WithLevelFromEnv reads.
std::string LevelEnvironmentVariable(std::string_view variable,
                                     const std::vector<std::string>& name_parts);

}  // namespace ovsdklog
