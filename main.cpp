// orvane-provider-zestor: the process entry.
//
// Reads the single "debug" flag by the single-dash convention, then serves
// the zestor provider until the host (or, in managed-debug mode, an
// interrupt) ends it. Exit status: 0 at a normal end, 1 when serving fails,
// 2 on a command-line error.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "common/context.h"
#include "common/text.h"
#include "framework/providerserver/serve.h"
#include "internal/provider/zestor_provider.h"
#include "logging/processlog/process_logger.h"

namespace {

// The provider's address: registry host, namespace, type.
constexpr char kProviderAddress[] = "registry.orvane.io/mirabon/zestor";
// The version handed to the provider, set by the build: "dev" unless it is
// configured with ZESTOR_RELEASE_VERSION=ON, then the project version.
#ifndef ZESTOR_PROVIDER_VERSION
#error "the build defines ZESTOR_PROVIDER_VERSION"
#endif
constexpr char kVersion[] = ZESTOR_PROVIDER_VERSION;

void PrintUsage(const char* program) {
  std::fprintf(stderr,
               "Usage of %s:\n"
               "  -debug\n"
               "    \tset to true to run the provider with support for debuggers like gdb\n",
               program);
}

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
// that is not a flag ("-" alone is not a flag; "--" ends the flags and is
// consumed). The rest are ignored.
FlagOutcome ParseFlags(int argc, char** argv, bool& debug) {
  const char* program = argc > 0 ? argv[0] : "orvane-provider-zestor";
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.size() < 2 || arg[0] != '-') break;
    arg.remove_prefix(arg[1] == '-' ? 2 : 1);
    if (arg.empty()) break;  // "--"
    if (arg[0] == '-' || arg[0] == '=') {
      std::fprintf(stderr, "bad flag syntax: %s\n", argv[i]);
      PrintUsage(program);
      return FlagOutcome::kError;
    }
    const size_t eq = arg.find('=');
    const std::string name(arg.substr(0, eq));
    if (name == "h" || name == "help") {
      PrintUsage(program);
      return FlagOutcome::kHelp;
    }
    if (name != "debug") {
      std::fprintf(stderr, "flag provided but not defined: -%s\n", name.c_str());
      PrintUsage(program);
      return FlagOutcome::kError;
    }
    if (eq == std::string_view::npos) {
      debug = true;
      continue;
    }
    const std::string_view value = arg.substr(eq + 1);
    const std::optional<bool> parsed = ParseBool(value);
    if (!parsed) {
      std::fprintf(stderr, "invalid boolean value %s for -debug: parse error\n",
                   zestor::Quote(value).c_str());
      PrintUsage(program);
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

  const provider::ProviderFactory factory = provider::New(kVersion);
  providerserver::ServeOpts opts;
  opts.Address = kProviderAddress;
  opts.Debug = debug;
  opts.ProtocolVersion = 0;
  const zestor::Error error = providerserver::Serve(zestor::Context::Background(), factory, opts);
  if (error) logging::StandardProcessLogger().Print(error.Message());
  return error ? 1 : 0;
}
