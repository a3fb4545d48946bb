/*
 * Turns scalars, strings and collection headers into MessagePack bytes appended to the caller's
 * string. The array and map methods write just the header; the caller must then append the
 * promised items itself, two per map entry. The methods that take a length check it before the
 * first byte, so a refused item leaves the buffer unchanged.
 */
#include "protocol/ovtypes/msgpack_writer.h"

#include <bit>

#include "common/text.h"

namespace ovtypes {
namespace {

constexpr uint64_t kMaxLength = 0xFFFFFFFFu;

zestor::Error TooLong(const char* what, uint64_t length) {
  return zestor::Error::New(zestor::Format("msgpack: %s of length %llu is too long to encode", what,
                                           static_cast<unsigned long long>(length)));
}

}  // namespace

// Writes the low `bytes` bytes of the value, the most significant first, and drops what lies above
// them. For 256 in two bytes the shifts are 8 and 0, giving 01 00.
void MsgPackWriter::BigEndian(uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) Byte(static_cast<uint8_t>(value >> (8 * i)));
}

void MsgPackWriter::WriteNil() { Byte(0xC0); }

void MsgPackWriter::WriteBool(bool value) { Byte(value ? 0xC3 : 0xC2); }

void MsgPackWriter::WriteUint(uint64_t value) {
  if (value <= 0x7F) {
    Byte(static_cast<uint8_t>(value));
  } else if (value <= 0xFF) {
    Byte(0xCC);
    BigEndian(value, 1);
  } else if (value <= 0xFFFF) {
    Byte(0xCD);
    BigEndian(value, 2);
  } else if (value <= 0xFFFFFFFFu) {
    Byte(0xCE);
    BigEndian(value, 4);
  } else {
    Byte(0xCF);
    BigEndian(value, 8);
  }
}

void MsgPackWriter::WriteInt(int64_t value) {
  if (value >= 0) {
    WriteUint(static_cast<uint64_t>(value));
    return;
  }
  // The unsigned conversion keeps the two's complement pattern, so the low bytes alone hold the
  // number when it fits: -33 ends in DF and is written as D0 DF.
  const uint64_t bits = static_cast<uint64_t>(value);
  if (value >= -32) {
    Byte(static_cast<uint8_t>(bits));  // negative fixint E0..FF
  } else if (value >= INT8_MIN) {
    Byte(0xD0);
    BigEndian(bits, 1);
  } else if (value >= INT16_MIN) {
    Byte(0xD1);
    BigEndian(bits, 2);
  } else if (value >= INT32_MIN) {
    Byte(0xD2);
    BigEndian(bits, 4);
  } else {
    Byte(0xD3);
    BigEndian(bits, 8);
  }
}

void MsgPackWriter::WriteFloat64(double value) {
  Byte(0xCB);
  BigEndian(std::bit_cast<uint64_t>(value), 8);
}

zestor::Error MsgPackWriter::WriteString(std::string_view text) {
  const uint64_t n = text.size();
  if (n > kMaxLength) return TooLong("string", n);
  if (n < 32) {
    // The length fits the low five bits of the header: two bytes of text give A2.
    Byte(static_cast<uint8_t>(0xA0 | n));
  } else if (n <= 0xFF) {
    Byte(0xD9);
    BigEndian(n, 1);
  } else if (n <= 0xFFFF) {
    Byte(0xDA);
    BigEndian(n, 2);
  } else {
    Byte(0xDB);
    BigEndian(n, 4);
  }
  out_.append(text);
  return {};
}

zestor::Error MsgPackWriter::WriteBinary(std::string_view bytes) {
  const uint64_t n = bytes.size();
  if (n > kMaxLength) return TooLong("binary", n);
  // Binaries have no form with the length inside the first byte, so an empty one still takes two
  // bytes, C4 00.
  if (n <= 0xFF) {
    Byte(0xC4);
    BigEndian(n, 1);
  } else if (n <= 0xFFFF) {
    Byte(0xC5);
    BigEndian(n, 2);
  } else {
    Byte(0xC6);
    BigEndian(n, 4);
  }
  out_.append(bytes);
  return {};
}

zestor::Error MsgPackWriter::WriteArrayHeader(uint64_t count) {
  if (count > kMaxLength) return TooLong("array", count);
  if (count < 16) {
    Byte(static_cast<uint8_t>(0x90 | count));
  } else if (count <= 0xFFFF) {
    Byte(0xDC);
    BigEndian(count, 2);
  } else {
    Byte(0xDD);
    BigEndian(count, 4);
  }
  return {};
}

zestor::Error MsgPackWriter::WriteMapHeader(uint64_t count) {
  if (count > kMaxLength) return TooLong("map", count);
  if (count < 16) {
    Byte(static_cast<uint8_t>(0x80 | count));
  } else if (count <= 0xFFFF) {
    Byte(0xDE);
    BigEndian(count, 2);
  } else {
    Byte(0xDF);
    BigEndian(count, 4);
  }
  return {};
}

void MsgPackWriter::WriteFixExt1(int8_t type, uint8_t data) {
  Byte(0xD4);
  Byte(static_cast<uint8_t>(type));
  Byte(data);
}

}  // namespace ovtypes
