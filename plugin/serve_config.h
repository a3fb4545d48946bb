// The settings of Serve: the handshake, the plug-ins, the gRPC server
// factory, the logger and the test mode used by managed debugging.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/context.h"
#include "common/error.h"
#include "logging/logger.h"
#include "plugin/done_signal.h"
#include "plugin/grpc_server_builder.h"
#include "plugin/handoff.h"
#include "plugin/plugin.h"
#include "plugin/tls_config.h"

namespace zestor::plugin {

// The protocol names.
inline constexpr const char* kProtocolGRPC = "grpc";
inline constexpr const char* kProtocolNetRPC = "netrpc";
// The core protocol version, the first field of the handshake line.
inline constexpr int kCoreProtocolVersion = 1;

struct HandshakeConfig {
  // The application protocol version offered by default.
  unsigned ProtocolVersion = 0;
  // The environment variable the host sets, and the value it must hold.
  std::string MagicCookieKey;
  std::string MagicCookieValue;
};

// A network address: the network's name ("unix") and the address text.
struct NetAddr {
  std::string Network;
  std::string String;
};

struct ReattachConfig {
  std::string Protocol;
  int ProtocolVersion = 0;
  NetAddr Addr;
  int Pid = 0;
  // Used by hosts that reattach to a plug-in they started; always empty here.
  std::function<zestor::Error()> ReattachFunc;
  bool Test = false;
};

struct ServeTestConfig {
  // Its end stops serving; absent means never.
  std::optional<zestor::Context> Context;
  // Receives one reattach configuration once serving starts; Serve waits
  // until it is taken (or until Context ends).
  std::shared_ptr<Handoff<ReattachConfig>> ReattachConfigCh;
  // Closed when serving ends.
  std::shared_ptr<DoneSignal> CloseCh;
  // Redirect the standard output and error handles in test mode too.
  bool SyncStdio = false;
};

struct ServeConfig {
  ::zestor::plugin::HandshakeConfig HandshakeConfig;
  // An explicit TLS configuration; empty for none.
  TLSProviderFunc TLSProvider;
  // The plug-ins served at HandshakeConfig.ProtocolVersion; empty for none.
  PluginSet Plugins;
  // Plug-in sets by protocol version; built from Plugins when absent.
  std::optional<std::map<int, PluginSet>> VersionedPlugins;
  // The gRPC server factory; the gRPC mode needs one.
  GRPCServerFunc GRPCServer;
  // The logger of the library; when null Serve makes one.
  std::shared_ptr<logging::Logger> Logger;
  // Test mode when present.
  std::optional<ServeTestConfig> Test;
};

}  // namespace zestor::plugin
