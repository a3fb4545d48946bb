/*
 * Picks a socket path that is free at that moment, and later adjusts and removes the socket made
 * there. New resolves the group and then reserves a path. The server has to bind that path before
 * Secure is called, because chown and chmod need the file to exist. Errors from these calls name
 * the operation, the path and the system's reason.
 */
#include "plugin/unix_listener.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "common/text.h"

namespace zestor::plugin {
namespace {

zestor::Error PathError(std::string_view op, const std::string& path, int error) {
  return zestor::Error::New(std::string(op) + " " + path + ": " + std::strerror(error));
}

// A non-negative decimal group id, or nullopt when `text` is not one.
std::optional<unsigned> ParseGid(std::string_view text) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no sign or space and stops at the first non-digit, so "20x" leaves end short
  // of the text and is refused, as is a number too large for unsigned.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  if (value == std::numeric_limits<unsigned>::max()) return std::nullopt;  // (gid_t)-1: "no change"
  return value;
}

zestor::Result<std::optional<unsigned>> ResolveGroup(System& system, const std::string& group) {
  if (group.empty()) return std::optional<unsigned>();
  // A number is tried first, so "20" is taken as id 20 with no lookup.
  if (std::optional<unsigned> gid = ParseGid(group)) return gid;
  zestor::Result<std::string> id = system.LookupGroupId(group);
  if (!id.ok()) {
    return zestor::Error::Wrap(
        zestor::Format("failed to find gid from %s: %s", zestor::Quote(group).c_str(),
                       id.error().Message().c_str()),
        id.error());
  }
  std::optional<unsigned> gid = ParseGid(id.value());
  if (!gid) {
    zestor::Error cause =
        zestor::Error::New("parsing " + zestor::Quote(id.value()) + ": invalid syntax");
    return zestor::Error::Wrap(
        zestor::Format("failed to parse %s group's gid as an integer: %s",
                       zestor::Quote(group).c_str(), cause.Message().c_str()),
        cause);
  }
  return gid;
}

// Creates "plugin<random number>" exclusively in `dir` and removes it again,
// keeping its path.
zestor::Result<std::string> ReservePath(System& system, const std::string& dir) {
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string path = dir;
    if (path.empty() || path.back() != '/') path += '/';
    path += "plugin" + std::to_string(system.RandomUint32());
    // O_EXCL makes open fail on an existing name, so EEXIST means try another number; other errors
    // end the search at once.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return PathError("open", path, errno);
    }
    ::close(fd);
    // The file has to go because bind refuses a path that exists.
    if (::unlink(path.c_str()) != 0) return PathError("remove", path, errno);
    return path;
  }
  return zestor::Error::New("open " + dir + "/plugin*: " + std::strerror(EEXIST));
}

}  // namespace

UnixSocketConfig UnixSocketConfigFromEnv(const zestor::Environment& env) {
  UnixSocketConfig config;
  config.Group = env.Get("PLUGIN_UNIX_SOCKET_GROUP").value_or("");
  config.socketDir = env.Get("PLUGIN_UNIX_SOCKET_DIR").value_or("");
  return config;
}

std::string TempDirectory(const zestor::Environment& env) {
  std::string dir = env.Get("TMPDIR").value_or("");
  return dir.empty() ? "/tmp" : dir;
}

zestor::Result<std::unique_ptr<UnixListener>> UnixListener::New(System& system,
                                                                const UnixSocketConfig& config) {
  std::string dir = config.socketDir.empty() ? TempDirectory(system.Env()) : config.socketDir;
  ZESTOR_ASSIGN_OR_RETURN(std::optional<unsigned> gid, ResolveGroup(system, config.Group));
  ZESTOR_ASSIGN_OR_RETURN(std::string path, ReservePath(system, dir));
  // sun_path must also hold the closing null, so where it has 108 bytes a path of 107 still fits
  // and one of 108 is refused.
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
    return zestor::Error::New("listen unix " + path + ": bind: invalid argument");
  }
  return std::unique_ptr<UnixListener>(new UnixListener(std::move(path), gid));
}

zestor::Error UnixListener::Secure() const {
  if (!gid_) return {};
  // An owner of -1 leaves the owner alone. The group changes before the mode, so 0660 is not
  // granted to the former group.
  if (::chown(path_.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(*gid_)) != 0) {
    return PathError("chown", path_, errno);
  }
  if (::chmod(path_.c_str(), 0660) != 0) return PathError("chmod", path_, errno);
  return {};
}

void UnixListener::Close() {
  // The flag keeps the destructor, after an explicit Close, from unlinking a file that has since
  // taken the path.
  if (closed_) return;
  closed_ = true;
  ::unlink(path_.c_str());
}

}  // namespace zestor::plugin
