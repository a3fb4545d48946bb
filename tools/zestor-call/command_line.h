// The command line of zestor-call:
//   zestor-call [OPTION...] list
//   zestor-call [OPTION...] NAME [JSON-ARGUMENT...]
//   zestor-call --version | --help
// Options come before the command; everything after the function name is an
// argument, so negative numbers such as -1 need no "--".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "tools/zestor-call/log_record.h"

namespace zestor::call {

struct CommandLine {
  enum class Command { kList, kCall, kVersion, kHelp };
  Command command = Command::kHelp;
  std::string function;           // kCall
  std::vector<std::string> args;  // kCall: the JSON arguments
  std::optional<LogLevel> log_level;
  std::string plugin;  // empty: the plug-in next to zestor-call
  bool tls = true;
};

// The usage text printed by --help and after a usage error.
extern const char kUsage[];

// Parses the arguments after the program name; the error is a usage error.
zestor::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args);

}  // namespace zestor::call
