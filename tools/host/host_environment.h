// HostEnvironment: the environment a host gives the plug-in it starts: the
// magic cookie, the protocol versions it speaks, where the socket goes and,
// for automatic mutual TLS, its client certificate.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace zestor::host {

inline constexpr char kMagicCookieKey[] = "OV_PLUGIN_MAGIC_COOKIE";
// The value the Orvane host puts in kMagicCookieKey for provider plug-ins.
inline constexpr char kMagicCookieValue[] =
    "8d2cbd9b5b1a6a4b7f3f0e9d1c2b3a4f5e6d7c8b9a0f1e2d3c4b5a69788796a5";

struct HostEnvironment {
  // Null: the variable is left out, as when a user runs the plug-in by hand.
  std::optional<std::string> magic_cookie = std::string(kMagicCookieValue);
  std::string protocol_versions = "6";
  // Empty: the plug-in picks the system temporary directory.
  std::string socket_dir;
  // Empty: no TLS.
  std::string client_cert_pem;
  // Further variables (log levels, TMPDIR, ...), set last.
  std::map<std::string, std::string> extra;

  // The complete environment of the child process. PATH and HOME are taken
  // from this process when set; nothing else is inherited.
  std::map<std::string, std::string> Build() const;
};

}  // namespace zestor::host
