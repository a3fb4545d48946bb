// Shared pieces of the transport-security tests: the executable under test,
// a call that must succeed, and small MessagePack builders.
#pragma once

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "tools/host/host_environment.h"
#include "tools/host/plugin_process.h"
#include "tools/host/temp_dir.h"
#include "tools/host/testing/plugin_under_test.h"

namespace zestor::security {

using namespace std::chrono_literals;

// The plug-in under test.
inline std::string ProviderExecutable() { return host::PluginUnderTest(); }

inline constexpr std::chrono::milliseconds kTimeout = 10s;
// How long a call that should be refused may take to fail.
inline constexpr std::chrono::milliseconds kRefusalTimeout = 3s;

// A plug-in started as the host starts it, with a private socket directory
// (also its TMPDIR). The process goes first (killed if still running), then
// the directory.
struct StartedPlugin {
  host::TempDir dir;
  std::unique_ptr<host::PluginProcess> process;
};

// Starts the plug-in with `env`; the socket directory is filled in.
inline zestor::Result<StartedPlugin> StartPlugin(host::HostEnvironment env,
                                                 std::vector<std::string> args = {}) {
  ZESTOR_ASSIGN_OR_RETURN(host::TempDir dir, host::TempDir::Make("zestor-security-"));
  env.socket_dir = dir.path();
  env.extra.emplace("TMPDIR", dir.path());
  ZESTOR_ASSIGN_OR_RETURN(
      std::unique_ptr<host::PluginProcess> process,
      host::PluginProcess::Start({ProviderExecutable(), std::move(args), env.Build()}));
  return StartedPlugin{std::move(dir), std::move(process)};
}

// GetFunctions over `channel`; the status says whether the plug-in served it.
inline grpc::Status GetFunctions(const std::shared_ptr<grpc::Channel>& channel,
                                 std::chrono::milliseconds timeout,
                                 ovplugin6::GetFunctions_Response* response) {
  auto provider = ovplugin6::Provider::NewStub(channel);
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + timeout);
  return provider->GetFunctions(&context, ovplugin6::GetFunctions_Request(), response);
}

// MessagePack of a text (fixstr, str 8 or str 16).
inline std::string MsgPackStr(const std::string& text) {
  std::string out;
  if (text.size() < 32) {
    out.push_back(static_cast<char>(0xa0 | text.size()));
  } else if (text.size() < 256) {
    out.push_back(static_cast<char>(0xd9));
    out.push_back(static_cast<char>(text.size()));
  } else {
    out.push_back(static_cast<char>(0xda));
    out.push_back(static_cast<char>(text.size() >> 8));
    out.push_back(static_cast<char>(text.size() & 0xff));
  }
  return out + text;
}

// MessagePack of a small non-negative integer (positive fixint).
inline std::string MsgPackFixInt(int value) { return std::string(1, static_cast<char>(value)); }

}  // namespace zestor::security
