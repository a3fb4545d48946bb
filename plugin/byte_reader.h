// ByteReader: a source of bytes read in pieces, such as the reading end of a
// pipe.
#pragma once

#include <cstddef>
#include <memory>

#include "common/error.h"
#include "common/result.h"
#include "logging/output.h"

namespace zestor::plugin {

class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Reads up to `size` bytes into `buffer`; 0 means the end of the input.
  virtual zestor::Result<size_t> Read(char* buffer, size_t size) = 0;
};

// Reads a descriptor, which it owns and closes.
class FdReader final : public ByteReader {
 public:
  explicit FdReader(int fd) : fd_(fd) {}
  ~FdReader() override;
  FdReader(const FdReader&) = delete;
  FdReader& operator=(const FdReader&) = delete;
  zestor::Result<size_t> Read(char* buffer, size_t size) override;

 private:
  int fd_;
};

// Passes through what `source` reads after copying it to `copy`; a failed
// copy is ignored, so the reader's consumer is never held up by it.
class TeeReader final : public ByteReader {
 public:
  TeeReader(std::unique_ptr<ByteReader> source, std::shared_ptr<logging::Output> copy)
      : source_(std::move(source)), copy_(std::move(copy)) {}
  zestor::Result<size_t> Read(char* buffer, size_t size) override;

 private:
  std::unique_ptr<ByteReader> source_;
  std::shared_ptr<logging::Output> copy_;
};

}  // namespace zestor::plugin
