#include "protocol/internal/logging/random_source.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <climits>
#include <string>

namespace protocol_logging {
namespace {

class OpenSslRandom final : public RandomSource {
 public:
  zestor::Error Read(std::span<uint8_t> out) override {
    while (!out.empty()) {
      size_t chunk = std::min<size_t>(out.size(), INT_MAX);
      if (RAND_bytes(out.data(), static_cast<int>(chunk)) != 1) {
        char text[256];
        ERR_error_string_n(ERR_get_error(), text, sizeof(text));
        return zestor::Error::New(std::string("secure random source failed: ") + text);
      }
      out = out.subspan(chunk);
    }
    return zestor::Error();
  }
};

}  // namespace

RandomSource& SecureRandom() {
  static OpenSslRandom* const source = new OpenSslRandom();
  return *source;
}

}  // namespace protocol_logging
