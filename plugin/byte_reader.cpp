/*
 * Reads from an owned descriptor, and passes another reader's bytes through while copying them to
 * an output.
 */
#include "plugin/byte_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace zestor::plugin {

FdReader::~FdReader() {
  if (fd_ >= 0) ::close(fd_);
}

zestor::Result<size_t> FdReader::Read(char* buffer, size_t size) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    // EINTR means a signal arrived before any data, so the read is repeated.
    if (errno != EINTR) return zestor::Error::New(std::string("read: ") + std::strerror(errno));
  }
}

zestor::Result<size_t> TeeReader::Read(char* buffer, size_t size) {
  zestor::Result<size_t> n = source_->Read(buffer, size);
  // End of input, errors and a null copy write nothing.
  if (n.ok() && n.value() > 0 && copy_) {
    (void)copy_->Write(std::string_view(buffer, n.value()));
  }
  return n;
}

}  // namespace zestor::plugin
