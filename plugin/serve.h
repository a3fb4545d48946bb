// Serve: the plug-in serving library's entry. It checks that the host
// started the process, negotiates the protocol, opens the unix socket (with
// automatic mutual TLS when the host asks for it), starts the gRPC server,
// prints the handshake line, redirects the standard output and error handles
// into the standard-stream service and serves until told to stop.
//
//   zestor::plugin::ServeConfig config;
//   config.HandshakeConfig = {6, "OV_PLUGIN_MAGIC_COOKIE", kCookie};
//   config.Plugins = {{"provider", provider_plugin}};
//   config.GRPCServer = zestor::plugin::DefaultGRPCServer;
//   zestor::plugin::Serve(std::move(config));
#pragma once

#include "plugin/serve_config.h"
#include "plugin/system.h"

namespace zestor::plugin {

// Blocks while serving. Outside test mode it ends the process (through
// `system`) when the cookie is wrong or serving cannot be prepared; otherwise
// it returns when serving ends. `system` must outlive the call.
void Serve(ServeConfig config, System& system = ProcessSystem());

}  // namespace zestor::plugin
