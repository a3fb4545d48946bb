// The pieces of the handshake with the host: the magic cookie check, the
// protocol-version negotiation and the handshake line.
#pragma once

#include <string>
#include <vector>

#include "common/environment.h"
#include "logging/output.h"
#include "plugin/serve_config.h"

namespace zestor::plugin {

// Written on standard error when the cookie key or value is empty.
inline constexpr const char* kMisconfiguredCookieMessage =
    "Misconfigured ServeConfig given to serve this plugin: no magic cookie\n"
    "key or value was set. Please notify the plugin author and report\n"
    "this as a bug.\n";
// Written on standard error when the host's cookie is missing or different.
inline constexpr const char* kNotAPluginMessage =
    "This binary is a plugin. These are not meant to be executed directly.\n"
    "Please execute the program that consumes these plugins, which will\n"
    "load any plugins automatically\n";

// Checks the host's magic cookie; on failure writes the reason to `stderr_out`
// and returns false.
bool CheckMagicCookie(const HandshakeConfig& config, const zestor::Environment& env,
                      logging::Output& stderr_out);

// The host's application protocol versions from "PLUGIN_PROTOCOL_VERSIONS",
// highest first; each entry that is not a decimal integer is reported on
// `stderr_out` and skipped.
std::vector<int> HostProtocolVersions(const zestor::Environment& env, logging::Output& stderr_out);

struct NegotiatedProtocol {
  int version = 0;
  std::string protocol;  // kProtocolGRPC or kProtocolNetRPC
  PluginSet plugins;
};

// Chooses the highest version of the config's plug-in sets that the host
// supports, else the lowest. Fills VersionedPlugins from Plugins first.
NegotiatedProtocol NegotiateProtocol(ServeConfig& config, const zestor::Environment& env,
                                     logging::Output& stderr_out);

// The handshake line, line end included: core version, application version,
// network, address, protocol and the base64 server certificate (empty
// without automatic mutual TLS), then "|true" when `multiplex_field`.
std::string HandshakeLine(int version, const std::string& network, const std::string& address,
                          const std::string& protocol, const std::string& server_cert,
                          bool multiplex_field);

// Reads a boolean the way the host writes it: "1", "t", "T", "TRUE", "true"
// and "True" are true, everything else false.
bool ParseBoolOrFalse(const std::string& text);

}  // namespace zestor::plugin
