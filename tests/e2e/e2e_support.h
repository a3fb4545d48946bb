// Shared pieces of the end-to-end tests: where the executables are, how a
// test starts one, and small wire helpers.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "tools/host/plugin_session.h"
#include "tools/host/testing/plugin_under_test.h"

namespace zestor::e2e {

using namespace std::chrono_literals;

// The plug-in under test, and the stdio probe plug-in (set by the build).
inline std::string ProviderExecutable() { return host::PluginUnderTest(); }
inline const char* StdioProbeExecutable() { return ZESTOR_STDIO_PROBE_EXECUTABLE; }

inline constexpr std::chrono::milliseconds kTimeout = 10s;

// The deadline of one call.
inline void SetDeadline(grpc::ClientContext& context) {
  context.set_deadline(std::chrono::system_clock::now() + kTimeout);
}

// MessagePack of a small non-negative integer (positive fixint).
inline std::string MsgPackFixInt(int value) { return std::string(1, static_cast<char>(value)); }
// MessagePack of a short text (fixstr).
inline std::string MsgPackFixStr(const std::string& text) {
  return std::string(1, static_cast<char>(0xa0 | text.size())) + text;
}

inline ovplugin6::CallFunction_Request CallRequest(const std::string& name,
                                                   std::initializer_list<std::string> msgpack) {
  ovplugin6::CallFunction_Request request;
  request.set_name(name);
  for (const std::string& arg : msgpack) request.add_arguments()->set_msgpack(arg);
  return request;
}

}  // namespace zestor::e2e
