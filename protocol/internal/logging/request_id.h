// Request ids: 16 random bytes written as lower-case hexadecimal in the
// 8-4-4-4-12 layout of UUID texts, without version or variant bits.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/result.h"
#include "protocol/internal/logging/random_source.h"

namespace protocol_logging {

// A new request id from `source`. Errors: "provided reader is nil" when
// `source` is null, "failed to read random bytes: <error>" when it fails.
zestor::Result<std::string> NewRequestId(RandomSource* source);

// `bytes` in the request-id layout; "wrong length byte slice (<n>)" unless
// exactly 16 bytes are given.
zestor::Result<std::string> FormatRequestId(std::span<const uint8_t> bytes);

}  // namespace protocol_logging
