/*
 * Turns the program's arguments into a CommandLine in one pass from left to right: options first,
 * then either the word list or a function name with its arguments. A single index, shared with the
 * helper that reads option values, marks how far the pass has come. The first mistake ends the
 * parse with its error, while --help and --version end it successfully whatever follows them.
 */
#include "tools/zestor-call/command_line.h"

#include "common/error.h"
#include "common/text.h"

namespace zestor::call {

const char kUsage[] =
    "usage: zestor-call [OPTION...] list\n"
    "       zestor-call [OPTION...] NAME [JSON-ARGUMENT...]\n"
    "       zestor-call --version | --help\n"
    "\n"
    "Starts the zestor provider plug-in as the Orvane host does, then lists its\n"
    "functions or calls one with JSON arguments ('\"text\"', 5, 1.5, true, null,\n"
    "'[\"a\",\"b\"]', '{\"k\":\"v\"}') and prints true or false.\n"
    "Each argument is converted to its parameter's type as the host converts\n"
    "configuration values (5 for a string parameter is \"5\"); what the host\n"
    "refuses is refused with the host's message, before any call.\n"
    "\n"
    "options:\n"
    "  --log-level LEVEL  show the plug-in's log records at LEVEL and above\n"
    "                     (trace, debug, info, warn, error)\n"
    "  --plugin PATH      the plug-in executable (default: orvane-provider-zestor\n"
    "                     beside zestor-call)\n"
    "  --no-tls           talk plain text instead of automatic mutual TLS\n"
    "  --version          print the version of this build and exit\n"
    "  --help, -h         print this text and exit\n"
    "\n"
    "exit status: 0 result printed, 1 function error or failure, 2 usage error\n"
    "             or refused argument,\n"
    "             128+N ended by signal N (the plug-in is shut down first)\n";

zestor::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  size_t i = 0;
  // The value of an option given as "--name VALUE" or "--name=VALUE".
  auto option_value = [&](const std::string& arg, const std::string& name,
                          std::string& value) -> zestor::Result<bool> {
    // False means arg is some other option, and an error means the value is missing. The
    // two-argument form moves the shared i onto the value, and the loop's own ++i then steps past
    // it: with --log-level at 0, i becomes 1 here and 2 in the loop.
    if (arg == name) {
      if (i + 1 >= args.size()) return zestor::Error::New(name + " needs a value");
      value = args[++i];
      return true;
    }
    // The "=" is part of the text looked for, so --pluginx=/p does not pass for --plugin.
    if (arg.rfind(name + "=", 0) == 0) {
      value = arg.substr(name.size() + 1);
      return true;
    }
    return false;
  };
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    // A lone "-" or an empty string is too short to be an option and is taken as the command.
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == "--help" || arg == "-h") {
      line.command = CommandLine::Command::kHelp;
      return line;
    }
    if (arg == "--version") {
      line.command = CommandLine::Command::kVersion;
      return line;
    }
    if (arg == "--no-tls") {
      line.tls = false;
      continue;
    }
    std::string value;
    ZESTOR_ASSIGN_OR_RETURN(bool is_level, option_value(arg, "--log-level", value));
    if (is_level) {
      line.log_level = ParseLogLevel(value);
      if (!line.log_level) {
        return zestor::Error::New("unknown log level " + zestor::Quote(value) +
                                  "; use trace, debug, info, warn or error");
      }
      continue;
    }
    ZESTOR_ASSIGN_OR_RETURN(bool is_plugin, option_value(arg, "--plugin", value));
    if (is_plugin) {
      // An empty plugin field stands for the default plug-in, so "--plugin=" is refused here
      // instead of quietly selecting that default.
      if (value.empty()) return zestor::Error::New("--plugin needs a path");
      line.plugin = value;
      continue;
    }
    return zestor::Error::New("unknown option " + arg);
  }
  if (i >= args.size()) return zestor::Error::New("no command: give list or a function name");
  if (args[i] == "list") {
    if (i + 1 != args.size()) return zestor::Error::New("list takes no arguments");
    line.command = CommandLine::Command::kList;
    return line;
  }
  line.command = CommandLine::Command::kCall;
  line.function = args[i];
  line.args.assign(args.begin() + static_cast<long>(i) + 1, args.end());
  return line;
}

}  // namespace zestor::call
