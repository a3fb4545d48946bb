// MsgPackWriter: appends MessagePack items to a byte buffer in memory.
//
// Every item is written in its smallest standard form: integers by value range
// (positive fixint, uint 8..64 for non-negative values, negative fixint and
// int 8..64 below zero), strings, binaries, arrays and maps by length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.h"

namespace ovtypes {

class MsgPackWriter {
 public:
  // `out` must remain live while this writer is in use; items are appended.
  explicit MsgPackWriter(std::string& out) : out_(out) {}

  void WriteNil();
  void WriteBool(bool value);
  void WriteInt(int64_t value);
  void WriteUint(uint64_t value);
  void WriteFloat64(double value);
  // Lengths above 4294967295 bytes or entries have no MessagePack form; the
  // writers below refuse them with an error and write nothing.
  zestor::Error WriteString(std::string_view text);
  zestor::Error WriteBinary(std::string_view bytes);
  zestor::Error WriteArrayHeader(uint64_t count);
  zestor::Error WriteMapHeader(uint64_t count);
  // A fixext 1 item: D4, the extension type, one data byte.
  void WriteFixExt1(int8_t type, uint8_t data);

 private:
  void Byte(uint8_t b) { out_.push_back(static_cast<char>(b)); }
  void BigEndian(uint64_t value, int bytes);

  std::string& out_;
};

}  // namespace ovtypes
