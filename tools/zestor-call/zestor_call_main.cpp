// zestor-call: a small host for the zestor provider plug-in. It starts the
// plug-in as the Orvane host does, lists its functions or calls one with JSON
// arguments, prints the result, and always ends the plug-in through Shutdown.
// Arguments are converted to their parameters' types as the host converts
// configuration values; what the host refuses is refused here with the
// host's line, before any call.
//
//   zestor-call between 1 10 5        # true
//   zestor-call list
//
// Exit status: 0 a result was printed, 1 a function error or a failure on
// the way, 2 a usage error or a refused argument; 128 plus the signal number
// when interrupted.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "protocol/ovtypes/msgpack_value_reader.h"
#include "protocol/ovtypes/value.h"
#include "tools/zestor-call/command_line.h"
#include "tools/zestor-call/function_signature.h"
#include "tools/zestor-call/host_conversion.h"
#include "tools/zestor-call/interruption.h"
#include "tools/zestor-call/json_argument.h"
#include "tools/zestor-call/log_record.h"
#include "tools/zestor-call/plugin_host.h"

extern char** environ;

namespace {

using zestor::call::CommandLine;
using zestor::call::FunctionSignature;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Set by the build: the version text the plug-in hands to its provider.
constexpr char kVersion[] = ZESTOR_CALL_VERSION;

void Complain(const std::string& message) {
  std::fprintf(stderr, "zestor-call: %s\n", message.c_str());
}

int UsageError(const std::string& message) {
  Complain(message);
  std::fprintf(stderr, "run zestor-call --help for usage\n");
  return kExitUsage;
}

std::string DefaultPlugin() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "orvane-provider-zestor";
  return (self.parent_path() / "orvane-provider-zestor").string();
}

// What the plug-in gets from this process's environment besides what a host
// always sets: the logging controls and the temporary directory.
std::map<std::string, std::string> PassedEnvironment() {
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const size_t eq = text.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = text.substr(0, eq);
    if (name.rfind("OV_LOG", 0) == 0 || name == "TMPDIR") env[name] = text.substr(eq + 1);
  }
  return env;
}

// The plug-in's standard error, shown when something went wrong on the way.
void ShowPluginStderr(const zestor::call::PluginHost& host) {
  const std::string text = host.Stderr();
  if (text.empty()) return;
  std::fprintf(stderr, "plug-in standard error:\n%s", text.c_str());
  if (text.back() != '\n') std::fputc('\n', stderr);
}

void ShowLogs(const zestor::call::PluginHost& host, zestor::call::LogLevel level) {
  std::istringstream lines(host.Stderr());
  std::string line;
  while (std::getline(lines, line)) {
    if (std::optional<std::string> shown = zestor::call::FormatLogLine(line, level)) {
      std::fprintf(stderr, "%s\n", shown->c_str());
    }
  }
  if (level > zestor::call::LogLevel::kDebug) return;
  for (const zestor::call::StdioChunk& chunk : host.StdioChunks()) {
    std::fprintf(stderr, "[DEBUG] plug-in %s: %s\n", chunk.is_stderr ? "stderr" : "stdout",
                 zestor::Quote(chunk.data).c_str());
  }
}

std::string ResultText(const std::string& msgpack, const ovtypes::Type& type) {
  zestor::Result<ovtypes::Value> value = ovtypes::ValueFromMsgPack(msgpack, type);
  if (!value.ok()) return "undecodable result: " + value.error().Message();
  if (!value->IsKnown()) return "unknown";
  if (value->IsNull()) return "null";
  bool flag = false;
  if (type.Kind() == ovtypes::TypeKind::kBool && value->As(&flag).ok()) {
    return flag ? "true" : "false";
  }
  return value->String();
}

// Lists or calls; returns the exit status. `host` is connected.
int Run(const CommandLine& line, zestor::call::PluginHost& host) {
  zestor::Result<ovplugin6::GetFunctions_Response> listed = host.GetFunctions();
  if (!listed.ok()) {
    Complain("GetFunctions: " + listed.error().Message());
    return kExitFailure;
  }
  for (const ovplugin6::Diagnostic& diagnostic : listed->diagnostics()) {
    Complain("GetFunctions: " + diagnostic.summary() + ": " + diagnostic.detail());
  }
  std::map<std::string, FunctionSignature> functions;
  for (const auto& [name, function] : listed->functions()) {
    zestor::Result<FunctionSignature> signature = zestor::call::SignatureFromProto(name, function);
    if (!signature.ok()) {
      Complain("GetFunctions: " + signature.error().Message());
      return kExitFailure;
    }
    functions.emplace(name, std::move(*signature));
  }

  if (line.command == CommandLine::Command::kList) {
    for (const auto& [name, signature] : functions) {
      std::printf("%s", zestor::call::ListingEntry(signature).c_str());
    }
    return 0;
  }

  const auto found = functions.find(line.function);
  if (found == functions.end()) {
    return UsageError("no function named " + zestor::Quote(line.function) +
                      "; zestor-call list shows the provider's functions");
  }
  const FunctionSignature& signature = found->second;
  const size_t fixed = signature.parameters.size();
  if (line.args.size() < fixed || (line.args.size() > fixed && !signature.variadic)) {
    return UsageError(zestor::Format("%s takes %zu argument%s, got %zu: %s", signature.name.c_str(),
                                     fixed, fixed == 1 ? "" : "s", line.args.size(),
                                     zestor::call::SignatureLine(signature).c_str()));
  }
  ovplugin6::CallFunction_Request request;
  request.set_name(signature.name);
  for (size_t i = 0; i < line.args.size(); ++i) {
    const zestor::call::ParameterSignature& parameter =
        i < fixed ? signature.parameters[i] : *signature.variadic;
    zestor::Result<zestor::call::HostConversion> converted =
        zestor::call::ConvertAsHost(line.args[i], parameter.type, parameter.allow_null);
    if (converted.ok() && converted->refusal) {
      // The host's own line, alone, so that it reads as the host shows it.
      std::fprintf(stderr, "%s\n",
                   zestor::call::RefusalLine(parameter.name, *converted->refusal).c_str());
      return kExitUsage;
    }
    zestor::Result<std::string> encoded =
        converted.ok() ? zestor::call::EncodeArgument(converted->json, parameter.type)
                       : zestor::Result<std::string>(converted.error());
    if (!encoded.ok()) {
      std::string message =
          zestor::Format("argument position %zu (%s): %s is not a usable JSON value: %s", i,
                         zestor::call::ParameterText(parameter).c_str(),
                         zestor::Quote(line.args[i]).c_str(), encoded.error().Message().c_str());
      if (parameter.type.Kind() == ovtypes::TypeKind::kString && !line.args[i].empty() &&
          line.args[i].front() != '"') {
        message += "; a text is written in double quotes, for example '\"" + line.args[i] + "\"'";
      }
      return UsageError(message);
    }
    request.add_arguments()->set_msgpack(*encoded);
  }

  zestor::Result<ovplugin6::CallFunction_Response> called = host.CallFunction(request);
  if (!called.ok()) {
    Complain("CallFunction: " + called.error().Message());
    return kExitFailure;
  }
  if (called->has_error()) {
    std::fprintf(stderr, "function error: %s\n", called->error().text().c_str());
    if (called->error().has_function_argument()) {
      const long long position = static_cast<long long>(called->error().function_argument());
      std::string name;
      if (position >= 0 && static_cast<size_t>(position) < fixed) {
        name = " (" + signature.parameters[static_cast<size_t>(position)].name + ")";
      } else if (signature.variadic && position >= 0) {
        name = " (" + signature.variadic->name + ")";
      }
      std::fprintf(stderr, "argument position: %lld%s\n", position, name.c_str());
    }
    return kExitFailure;
  }
  std::printf("%s\n", ResultText(called->result().msgpack(), signature.return_type).c_str());
  return 0;
}

// Everything zestor-call does; the host, its channel and its child are
// finished when this returns.
int Main(int argc, char** argv) {
  zestor::Result<CommandLine> parsed =
      zestor::call::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.ok()) return UsageError(parsed.error().Message());
  const CommandLine& line = *parsed;
  if (line.command == CommandLine::Command::kHelp) {
    std::printf("%s", zestor::call::kUsage);
    return 0;
  }
  if (line.command == CommandLine::Command::kVersion) {
    std::printf("zestor-call %s\n", kVersion);
    return 0;
  }

  zestor::call::HostOptions options;
  options.plugin = line.plugin.empty() ? DefaultPlugin() : line.plugin;
  options.tls = line.tls;
  options.env = PassedEnvironment();
  if (access(options.plugin.c_str(), X_OK) != 0) {
    return UsageError("no plug-in executable at " + options.plugin +
                      (line.plugin.empty() ? "; build it or give --plugin PATH" : ""));
  }

  zestor::call::Interruption interruption;
  zestor::Result<std::unique_ptr<zestor::call::PluginHost>> created =
      zestor::call::PluginHost::Create(options, interruption);
  if (!created.ok()) {
    Complain(created.error().Message());
    return kExitFailure;
  }
  zestor::call::PluginHost& host = **created;
  int status = kExitFailure;
  bool show_stderr = false;
  if (zestor::Error launched = host.Launch()) {
    if (!interruption.interrupted()) {
      Complain("starting " + options.plugin + ": " + launched.Message());
      show_stderr = true;
    }
  } else {
    status = Run(line, host);
  }
  const zestor::host::ExitStatus ended = host.End();
  if (interruption.interrupted()) {
    Complain("interrupted; the plug-in was shut down");
    return 128 + interruption.signal();
  }
  if (!show_stderr && (!ended.exited || ended.code != 0)) {
    Complain("the plug-in ended with " + ended.ToString());
    show_stderr = true;
    status = kExitFailure;
  }
  if (line.log_level) {
    ShowLogs(host, *line.log_level);
  } else if (show_stderr) {
    ShowPluginStderr(host);
  }
  return status;
}

}  // namespace

// The gRPC library's own threads (timers, executors) may still be winding
// down when the work is done; running the process's exit-time teardown
// (static destructors, OpenSSL's cleanup) under them once double-freed a
// thread's TLS state. The work is finished and the output flushed, so the
// process ends without that teardown.
int main(int argc, char** argv) {
  const int status = Main(argc, argv);
  std::fflush(nullptr);
  std::_Exit(status);
}
