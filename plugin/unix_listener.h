// The unix-domain socket the plug-in serves on.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/environment.h"
#include "common/error.h"
#include "common/result.h"
#include "plugin/system.h"

namespace zestor::plugin {

// Where and with which group the socket is made.
struct UnixSocketConfig {
  // Group (name or numeric id) to own the socket; empty for none.
  std::string Group;
  // Host-side temporary directory; unused by the plug-in side.
  std::string TempDir;
  // Directory for the socket; empty means the system temporary directory.
  std::string socketDir;
};

// Reads "PLUGIN_UNIX_SOCKET_GROUP" and "PLUGIN_UNIX_SOCKET_DIR".
UnixSocketConfig UnixSocketConfigFromEnv(const zestor::Environment& env);

// The system temporary directory: TMPDIR, else "/tmp".
std::string TempDirectory(const zestor::Environment& env);

// The socket's path, reserved in the socket directory under a unique name
// that begins with "plugin". The gRPC server binds the socket there; Secure
// then gives it its group and permissions. Closing (or destroying) the
// listener removes the path.
class UnixListener {
 public:
  // Reserves the path: creates a new empty file exclusively with owner-only
  // permissions, closes and removes it. Also resolves the group, so a group
  // that does not exist fails here.
  static zestor::Result<std::unique_ptr<UnixListener>> New(System& system,
                                                           const UnixSocketConfig& config);
  ~UnixListener() { Close(); }
  UnixListener(const UnixListener&) = delete;
  UnixListener& operator=(const UnixListener&) = delete;

  std::string Network() const { return "unix"; }
  const std::string& Address() const { return path_; }
  // The address in the form gRPC listens on.
  std::string GRPCAddress() const { return "unix:" + path_; }

  // Once the socket exists: with a group, changes the socket's group (the
  // owner stays) and its permissions to 0660.
  zestor::Error Secure() const;
  // Removes the socket path. Idempotent.
  void Close();

 private:
  UnixListener(std::string path, std::optional<unsigned> gid) : path_(std::move(path)), gid_(gid) {}

  std::string path_;
  std::optional<unsigned> gid_;
  bool closed_ = false;
};

}  // namespace zestor::plugin
