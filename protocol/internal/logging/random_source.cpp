#include "protocol/internal/logging/random_source.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace protocol_logging {
namespace {

zestor::Error ReadKernel(std::span<uint8_t> out) {
  while (!out.empty()) {
    const ssize_t got = ::getrandom(out.data(), out.size(), 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return zestor::Error::New(std::string("secure random source failed: ") +
                                std::strerror(errno));
    }
    out = out.subspan(static_cast<size_t>(got));
  }
  return zestor::Error();
}

// The kernel's random source through getrandom(2). Every request asks for 16
// bytes; one system call per request would cost more than the rest of the
// id's making, so each thread reads a block at a time and hands each byte out
// once, wiping it as it goes. The process never forks after it starts, so no
// two processes share a block.
class KernelRandom final : public RandomSource {
 public:
  zestor::Error Read(std::span<uint8_t> out) override {
    if (out.size() > kBlock / 4) return ReadKernel(out);
    thread_local Block block;
    if (kBlock - block.used < out.size()) {
      if (zestor::Error error = ReadKernel(block.bytes)) return error;
      block.used = 0;
    }
    uint8_t* const from = block.bytes + block.used;
    std::memcpy(out.data(), from, out.size());
    std::memset(from, 0, out.size());
    block.used += out.size();
    return zestor::Error();
  }

 private:
  static constexpr size_t kBlock = 512;
  struct Block {
    uint8_t bytes[kBlock] = {};
    size_t used = kBlock;  // nothing read yet
  };
};

}  // namespace

RandomSource& SecureRandom() {
  static KernelRandom* const source = new KernelRandom();
  return *source;
}

}  // namespace protocol_logging
