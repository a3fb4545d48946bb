/*
 * Builds the child's variables in a fresh map, where later assignments replace earlier ones and
 * unset options leave their variable out.
 */
#include "tools/host/host_environment.h"

#include <cstdlib>

namespace zestor::host {

std::map<std::string, std::string> HostEnvironment::Build() const {
  std::map<std::string, std::string> env;
  for (const char* inherited : {"PATH", "HOME"}) {
    if (const char* value = std::getenv(inherited)) env[inherited] = value;
  }
  if (magic_cookie) env[kMagicCookieKey] = *magic_cookie;
  if (!protocol_versions.empty()) env["PLUGIN_PROTOCOL_VERSIONS"] = protocol_versions;
  if (!socket_dir.empty()) env["PLUGIN_UNIX_SOCKET_DIR"] = socket_dir;
  if (!client_cert_pem.empty()) env["PLUGIN_CLIENT_CERT"] = client_cert_pem;
  // Coming last, an entry here can replace any variable above, PATH included.
  for (const auto& [name, value] : extra) env[name] = value;
  return env;
}

}  // namespace zestor::host
