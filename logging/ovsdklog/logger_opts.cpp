/*
 * Builds logger configurations from lists of options. Each With function returns a closure that
 * takes a configuration by value, changes one setting and returns it, and ApplyLoggerOpts threads
 * the defaults through them in order. A later option therefore overrides an earlier one for the
 * same setting.
 */
#include "logging/ovsdklog/logger_opts.h"

#include <cstdio>

namespace ovsdklog {

zestor::Result<Regex> CompileRegex(std::string_view pattern) {
  auto regex =
      std::make_shared<const RE2>(re2::StringPiece(pattern.data(), pattern.size()), RE2::Quiet);
  if (!regex->ok()) {
    return zestor::Error::New("error parsing regexp: " + regex->error());
  }
  return Regex(std::move(regex));
}

LoggerOpts ApplyLoggerOpts(const Options& options) {
  LoggerOpts opts;
  for (const Option& option : options) {
    // An empty option is skipped, as calling an empty std::function would throw.
    if (option) opts = option(std::move(opts));
  }
  // Without an output of their own: the C standard error stream as it is now
  // (after any switch of the process's streams, that is the switched one).
  // Made only when needed, as most requests give an output.
  if (opts.Output == nullptr) opts.Output = std::make_shared<logging::FileOutput>(stderr);
  return opts;
}

Option WithOutput(std::shared_ptr<logging::Output> output) {
  return [output = std::move(output)](LoggerOpts opts) {
    // Copied rather than moved, so the same option can be applied more than once.
    opts.Output = output;
    return opts;
  };
}

Option WithStderrFromInit() { return WithOutput(logging::StderrAtStart()); }

Option WithoutLocation() {
  return [](LoggerOpts opts) {
    opts.IncludeLocation = false;
    return opts;
  };
}

Option WithLogName(std::string name) {
  return [name = std::move(name)](LoggerOpts opts) {
    opts.Name = name;
    return opts;
  };
}

std::string LevelEnvironmentVariable(std::string_view variable,
                                     const std::vector<std::string>& name_parts) {
  // For example, "ov_log_provider" with parts "big" and "cloud" gives OV_LOG_PROVIDER_BIG_CLOUD.
  // Only ASCII letters are raised; other bytes stay as they are.
  std::string name(variable);
  if (!name_parts.empty()) {
    name += '_';
    for (size_t i = 0; i < name_parts.size(); ++i) {
      if (i > 0) name += '_';
      name += name_parts[i];
    }
  }
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

Option WithLevelFromEnv(std::string variable, std::vector<std::string> name_parts,
                        const zestor::Environment& environment) {
  // The name is fixed when the option is made, but the variable is read each time the option is
  // applied. An unset variable is treated like an empty one, and the result replaces a level set
  // by an earlier option.
  return [name = LevelEnvironmentVariable(variable, name_parts), &environment](LoggerOpts opts) {
    opts.Level = logging::LevelFromString(environment.Get(name).value_or(""));
    return opts;
  };
}

Option WithAdditionalLocationOffset(int n) {
  return [n](LoggerOpts opts) {
    // Sets the offset rather than adding to it: 0 gives the default of 1, and using the option
    // twice keeps the last value.
    opts.AdditionalLocationOffset = n + 1;
    return opts;
  };
}

Option WithRootFields() {
  return [](LoggerOpts opts) {
    opts.IncludeRootFields = true;
    return opts;
  };
}

}  // namespace ovsdklog
