/*
 * Turns 16 bytes drawn from a caller's random source into a 36-character id. NewRequestId fetches
 * the bytes and hands them to FormatRequestId, which checks the length and writes the text, and
 * which also works alone on bytes already at hand.
 */
#include "protocol/internal/logging/request_id.h"

#include <array>

#include "common/text.h"

namespace protocol_logging {

zestor::Result<std::string> FormatRequestId(std::span<const uint8_t> bytes) {
  if (bytes.size() != 16) {
    return zestor::Error::New(zestor::Format("wrong length byte slice (%zu)", bytes.size()));
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // A dash goes before bytes 4, 6, 8 and 10, so the dashes land at text positions 8, 13, 18 and
    // 23.
    if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
    id += kHex[bytes[i] >> 4];
    id += kHex[bytes[i] & 0xf];
  }
  return id;
}

zestor::Result<std::string> NewRequestId(RandomSource* source) {
  if (source == nullptr) return zestor::Error::New("provided reader is nil");
  std::array<uint8_t, 16> bytes{};
  if (zestor::Error error = source->Read(bytes)) {
    return zestor::Error::Wrap("failed to read random bytes: " + error.Message(), error);
  }
  return FormatRequestId(bytes);
}

}  // namespace protocol_logging
