// ServeConfig: the settings that serve options change, read when the plug-in
// is served and when the protocol server is built.
#pragma once

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/context.h"
#include "logging/logger.h"
#include "logging/ovsdklog/test_sink.h"

// The serving library's queues, named here without making the protocol
// server depend on the library; only the serve layer creates and uses them.
namespace zestor::plugin {
template <typename T>
class Handoff;
struct ReattachConfig;
class DoneSignal;
}  // namespace zestor::plugin

namespace ov6server {

struct ServeConfig {
  // Handed to the plug-in serving library as its logger when set.
  std::shared_ptr<logging::Logger> logger;
  // The context whose end stops a debug-mode serve.
  std::optional<zestor::Context> debugCtx;
  // Where the serving library delivers its reattach configuration in debug
  // mode.
  std::shared_ptr<zestor::plugin::Handoff<zestor::plugin::ReattachConfig>> debugCh;
  // Closed by the serving library when a debug-mode serve ends.
  std::shared_ptr<zestor::plugin::DoneSignal> debugCloseCh;
  // Managed-debug mode requested.
  bool managedDebug = false;
  std::chrono::nanoseconds managedDebugReattachConfigTimeout = std::chrono::seconds(2);
  std::vector<int> managedDebugStopSignals = {SIGINT};
  // When false, both root loggers write to the standard error stream as it
  // was at process start.
  bool disableLogInitStderr = false;
  // When true, log records carry no caller location.
  bool disableLogLocation = false;
  // When set, every request context registers a test logging sink owned by
  // this handle, which must outlive the server.
  const ovsdklog::TestHandle* useLoggingSink = nullptr;
  // Overrides the provider logger name.
  std::string envVar;
};

}  // namespace ov6server
