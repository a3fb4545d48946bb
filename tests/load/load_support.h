// Shared pieces of the load and fault tests: where the executables are, how
// a test starts the plug-in and ends it, and checks on what it left behind.
#pragma once

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "tests/load/process_status.h"
#include "tools/host/plugin_session.h"
#include "tools/host/testing/plugin_under_test.h"

namespace zestor::load {

using namespace std::chrono_literals;

// The plug-in under test; the stand-in plug-in and host are set by the build.
inline std::string ProviderExecutable() { return host::PluginUnderTest(); }
inline const char* StdioFloodExecutable() { return ZESTOR_STDIO_FLOOD_EXECUTABLE; }
inline const char* DroppingHostExecutable() { return ZESTOR_DROPPING_HOST_EXECUTABLE; }

inline constexpr std::chrono::milliseconds kTimeout = 20s;

// The plug-in started as the host starts it, with the provider's and the
// SDK's log levels set to `log_level` (a host passes its own levels).
zestor::Result<std::unique_ptr<host::PluginSession>> StartPlugin(
    const std::string& executable, bool auto_mtls, const std::string& log_level = "trace");

// A channel of its own connection to the plug-in of `session`.
std::shared_ptr<grpc::Channel> NewConnection(const host::PluginSession& session);

// Shutdown, then checks what every fault test checks at the end: the
// process exited with status 0 (so it neither crashed nor hung) and the
// socket is gone. Fails the current test otherwise.
void ShutdownAndExpectCleanEnd(host::PluginSession& session);

// When the current test has failed: prints the last 8 KiB of the plug-in's
// standard error, for the test's output.
void PrintStderrTailOnFailure(host::PluginSession* session);

// GetFunctions answered with every function of the catalogue; empty when right.
std::string CheckGetFunctions(ovplugin6::Provider::Stub& provider,
                              std::chrono::milliseconds timeout);

// The provider answers a few calls rightly; fails the current test otherwise.
void ExpectServing(const std::shared_ptr<grpc::Channel>& channel);

// Starts the dropping host against the plug-in of `session` and waits until
// it says it is in the middle of its work.
zestor::Result<std::unique_ptr<host::PluginProcess>> StartDroppingHost(
    host::PluginSession& session);

// Waits up to 10 s for the process's thread count to fall to `limit`;
// returns its last status (nullopt when it could not be read).
std::optional<ProcessStatus> WaitForThreadsAtMost(pid_t pid, long limit);

}  // namespace zestor::load
