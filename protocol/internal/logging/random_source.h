// RandomSource: where request ids get their random bytes, behind a small
// interface so tests can supply fixed or failing bytes.
#pragma once

#include <cstdint>
#include <span>

#include "common/error.h"

namespace protocol_logging {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Fills all of `out`, or returns an error.
  virtual zestor::Error Read(std::span<uint8_t> out) = 0;
};

// The system's cryptographically secure random source. Thread-safe.
RandomSource& SecureRandom();

}  // namespace protocol_logging
