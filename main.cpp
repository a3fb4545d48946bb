// orvane-provider-zestor: the process entry.
//
// Reads the single "debug" flag by the single-dash convention and hands
// control to the serving layer.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr char kUsage[] =
    "Usage of orvane-provider-zestor:\n"
    "  -debug\n"
    "    \tset to true to run the provider with support for debuggers like gdb\n";

std::optional<bool> ParseBool(std::string_view text) {
  for (const char* t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (text == t) return true;
  }
  for (const char* f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (text == f) return false;
  }
  return std::nullopt;
}

enum class FlagOutcome { kRun, kHelp, kError };

// Parses the arguments after the program name; stops at the first argument
// that is not a flag ("-" alone and "--" end the flags too).
FlagOutcome ParseFlags(int argc, char** argv, bool& debug) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.size() < 2 || arg[0] != '-') break;
    arg.remove_prefix(arg[1] == '-' ? 2 : 1);
    if (arg.empty()) break;  // "--" terminates the flags
    if (arg[0] == '-' || arg[0] == '=') {
      std::fprintf(stderr, "bad flag syntax: %s\n%s", argv[i], kUsage);
      return FlagOutcome::kError;
    }
    const size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    if (name == "h" || name == "help") {
      std::fputs(kUsage, stderr);
      return FlagOutcome::kHelp;
    }
    if (name != "debug") {
      std::fprintf(stderr, "flag provided but not defined: -%.*s\n%s",
                   static_cast<int>(name.size()), name.data(), kUsage);
      return FlagOutcome::kError;
    }
    if (eq == std::string_view::npos) {
      debug = true;
      continue;
    }
    const std::string_view value = arg.substr(eq + 1);
    const std::optional<bool> parsed = ParseBool(value);
    if (!parsed) {
      std::fprintf(stderr, "invalid boolean value \"%.*s\" for -debug: parse error\n%s",
                   static_cast<int>(value.size()), value.data(), kUsage);
      return FlagOutcome::kError;
    }
    debug = *parsed;
  }
  return FlagOutcome::kRun;
}

}  // namespace

int main(int argc, char** argv) {
  bool debug = false;
  switch (ParseFlags(argc, argv, debug)) {
    case FlagOutcome::kHelp:
      return 0;
    case FlagOutcome::kError:
      return 2;
    case FlagOutcome::kRun:
      break;
  }
  std::fputs("orvane-provider-zestor: serving is not available in this build yet\n", stderr);
  return 1;
}
