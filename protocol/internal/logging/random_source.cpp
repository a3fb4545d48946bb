#include "protocol/internal/logging/random_source.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace protocol_logging {
namespace {

// The kernel's random source through getrandom(2): one system call for a
// request id's 16 bytes, without the user-space generator's per-call set-up.
class KernelRandom final : public RandomSource {
 public:
  zestor::Error Read(std::span<uint8_t> out) override {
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
};

}  // namespace

RandomSource& SecureRandom() {
  static KernelRandom* const source = new KernelRandom();
  return *source;
}

}  // namespace protocol_logging
