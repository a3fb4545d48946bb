#pragma once

// A private temporary directory for a unix-domain socket, removed with its
// contents when the object goes. Header-only test support.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace zestor::protobuild {

class TempSocketDir {
 public:
  TempSocketDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zestor-sock-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  ~TempSocketDir() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  TempSocketDir(const TempSocketDir&) = delete;
  TempSocketDir& operator=(const TempSocketDir&) = delete;

  // False when the directory could not be made.
  bool ok() const { return !dir_.empty(); }

  // The gRPC address of a socket named name in the directory.
  std::string Address(const std::string& name) const { return "unix:" + dir_ + "/" + name; }

 private:
  std::string dir_;
};

}  // namespace zestor::protobuild
