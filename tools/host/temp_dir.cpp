/*
 * Creates a uniquely named directory and deletes it with its contents when the owning object is
 * destroyed.
 */
#include "tools/host/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zestor::host {

zestor::Result<TempDir> TempDir::Make(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the X characters in place, so afterwards pattern is the real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    return zestor::Error::New("mkdtemp " + pattern + ": " + std::strerror(errno));
  }
  return TempDir(pattern);
}

TempDir::~TempDir() {
  // A moved-from object has an empty path and must leave the directory to its new owner.
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace zestor::host
