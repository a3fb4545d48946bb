// Serve: serves a protocol-6 provider through the plug-in serving library,
// as the one plug-in "provider", with the host's handshake settings, a gRPC
// server with 256 MiB message limits both ways and, on request, managed
// debugging.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "plugin/grpc_server_builder.h"
#include "plugin/serve_config.h"
#include "protocol/ovprotov6/ov6server/grpc_provider_plugin.h"
#include "protocol/ovprotov6/ov6server/serve_opt.h"

namespace ov6server {

// The application protocol version served.
inline constexpr unsigned kProtocolVersion6 = 6;
// The handshake's magic cookie: the host sets this variable to this value.
inline constexpr char kMagicCookieKey[] = "OV_PLUGIN_MAGIC_COOKIE";
inline constexpr char kMagicCookieValue[] =
    "8d2cbd9b5b1a6a4b7f3f0e9d1c2b3a4f5e6d7c8b9a0f1e2d3c4b5a69788796a5";
// The largest message received and sent, in bytes.
inline constexpr int kMaxMessageSize = 268435456;
// The key of the provider in the plug-in set.
inline constexpr char kProviderPluginName[] = "provider";

// The gRPC server factory: `options`, then the two message size limits.
std::unique_ptr<zestor::plugin::GRPCServerBuilder> NewGRPCServer(
    std::vector<zestor::plugin::ServerOption> options);

// What Serve takes from the process; tests replace it.
struct ServeHooks {
  // The serving library's serve operation (blocks while serving).
  std::function<void(zestor::plugin::ServeConfig)> plugin_serve;
  // Writes the managed-debug instructions to standard output.
  std::function<void(std::string_view)> write_stdout;
};
const ServeHooks& ProcessServeHooks();

// Serves the provider at address `name`, each protocol server's downstream
// made by `factory`. Blocks while serving. The first option error is
// returned unchanged and nothing is served; in managed-debug mode the errors
// are "timeout waiting on reattach configuration", "nil reattach
// configuration received" and "Error building reattach string: ...".
zestor::Error Serve(std::string name, ProviderServerFactory factory, const ServeOpts& opts,
                    const ServeHooks& hooks = ProcessServeHooks());

}  // namespace ov6server
