// TempDir: a private temporary directory, removed with its contents when the
// object goes.
#pragma once

#include <string>

#include "common/result.h"

namespace zestor::host {

class TempDir {
 public:
  // Under $TMPDIR (else /tmp), named "<prefix>XXXXXX".
  static zestor::Result<TempDir> Make(const std::string& prefix);
  TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TempDir& operator=(TempDir&&) = delete;
  TempDir(const TempDir&) = delete;
  ~TempDir();

  const std::string& path() const { return path_; }

 private:
  explicit TempDir(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace zestor::host
