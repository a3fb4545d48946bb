/*
 * Encodes single MessagePack items as byte strings that callers join into larger ones. Header
 * writes a type code and a big-endian number; short strings, small integers and containers pack
 * theirs into the code byte itself.
 */
#include "tests/load/msgpack_builder.h"

#include <cstring>

namespace zestor::load {
namespace {

// Highest byte first: 300 in 2 bytes gives 01 2c.
std::string BigEndian(uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  return out;
}

std::string Header(uint8_t code, uint64_t value, int bytes) {
  return std::string(1, static_cast<char>(code)) + BigEndian(value, bytes);
}

}  // namespace

std::string MsgPackStr(const std::string& text) {
  const size_t n = text.size();
  if (n < 32) return std::string(1, static_cast<char>(0xa0 | n)) + text;
  if (n < 256) return Header(0xd9, n, 1) + text;
  if (n < 65536) return Header(0xda, n, 2) + text;
  return Header(0xdb, n, 4) + text;
}

// Ranges are tried from narrow to wide, and the unsigned casts keep the two's complement bits: -7
// is the single byte f9, 204 is d1 00 cc and -100000 is d2 ff fe 79 60.
std::string MsgPackInt(int64_t value) {
  if (value >= 0 && value < 128) return std::string(1, static_cast<char>(value));
  if (value < 0 && value >= -32) return std::string(1, static_cast<char>(value));
  if (value >= -128 && value < 128) return Header(0xd0, static_cast<uint8_t>(value), 1);
  if (value >= -32768 && value < 32768) return Header(0xd1, static_cast<uint16_t>(value), 2);
  if (value >= INT32_MIN && value <= INT32_MAX) {
    return Header(0xd2, static_cast<uint32_t>(value), 4);
  }
  return Header(0xd3, static_cast<uint64_t>(value), 8);
}

std::string MsgPackFloat(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return Header(0xcb, bits, 8);
}

std::string MsgPackBool(bool value) { return value ? kMsgPackTrue : kMsgPackFalse; }

std::string MsgPackNil() { return "\xc0"; }

std::string MsgPackArray(std::initializer_list<std::string> items) {
  // The count has only the low four bits: 16 items would leave 0x90 unchanged and read as an empty
  // array.
  std::string out = std::string(1, static_cast<char>(0x90 | items.size()));
  for (const std::string& item : items) out += item;
  return out;
}

std::string MsgPackMap(std::initializer_list<std::pair<std::string, std::string>> entries) {
  std::string out = std::string(1, static_cast<char>(0x80 | entries.size()));
  for (const auto& [key, value] : entries) out += MsgPackStr(key) + value;
  return out;
}

std::string MsgPackDynamic(const std::string& json_type, const std::string& value) {
  // A two-item array. The type's length has one byte, so `json_type` may hold at most 255 bytes.
  return "\x92" + Header(0xc4, json_type.size(), 1) + json_type + value;
}

}  // namespace zestor::load
