// MsgPackReader: reads MessagePack items one at a time from a byte buffer.
//
// The reader never allocates by a length read from a header: string and
// binary lengths are checked against the bytes that remain before anything is
// copied, and array and map headers only report their counts. Callers that
// loop over a count consume at least one byte per item, so a header claiming
// more entries than the input can hold ends in an end-of-input error after at
// most as many rounds as there are bytes left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace ovtypes {

// The deepest nesting of MessagePack composite items (arrays, maps, and the
// two-element arrays that carry a dynamically typed value) that the value
// decoder accepts. Input comes from the host, and decoding recurses once per
// level, so deeper input is refused with an error instead of growing the stack.
inline constexpr int kMaxMsgPackNestingDepth = 256;

class MsgPackReader {
 public:
  // `data` must remain live while this reader is in use.
  explicit MsgPackReader(std::string_view data) : data_(data) {}

  // The text of the error for input that ends before an item starts ("EOF")
  // and of the error for an item cut short ("unexpected EOF"). Each call
  // returns the same shared error, so callers can test for them with Is.
  static const zestor::Error& EndOfInput();
  static const zestor::Error& UnexpectedEndOfInput();

  static bool IsNilCode(uint8_t code) { return code == 0xC0; }
  // fixext 1, 2, 4, 8, 16 (D4..D8) and ext 8, 16, 32 (C7..C9).
  static bool IsExtensionCode(uint8_t code) {
    return (code >= 0xD4 && code <= 0xD8) || (code >= 0xC7 && code <= 0xC9);
  }

  size_t Offset() const { return pos_; }
  size_t Remaining() const { return data_.size() - pos_; }

  // The code of the next item, without consuming it.
  zestor::Result<uint8_t> PeekCode() const;

  // Skips one whole item of any kind, nested items included. Works without
  // recursion, so any nesting depth is safe.
  zestor::Error Skip();

  zestor::Error ReadNil();
  zestor::Result<bool> ReadBool();
  // Positive and negative fixint, int 8..64.
  zestor::Result<int64_t> ReadInt64();
  // Positive fixint, uint 8..64.
  zestor::Result<uint64_t> ReadUint64();
  // float 32 (widened) or float 64.
  zestor::Result<double> ReadFloat64();
  // A text or binary item: fixstr, str 8/16/32, bin 8/16/32.
  zestor::Result<std::string> ReadString();
  // An array header: fixarray, array 16/32; nil gives no count.
  zestor::Result<std::optional<uint32_t>> ReadArrayHeader();
  // A map header: fixmap, map 16/32; nil gives no count.
  zestor::Result<std::optional<uint32_t>> ReadMapHeader();

 private:
  zestor::Result<uint8_t> ReadCode();
  // Reads a big-endian unsigned integer of `bytes` bytes.
  zestor::Result<uint64_t> ReadBigEndian(int bytes);
  // Consumes `n` bytes, failing when fewer remain.
  zestor::Result<std::string_view> ReadBytes(uint64_t n);
  // The length of a text or binary item with the given code, or an error.
  zestor::Result<uint64_t> ReadStringLength(uint8_t code);
  // The number of data bytes of an extension item (its type byte excluded).
  zestor::Result<uint64_t> ReadExtensionLength(uint8_t code);

  std::string_view data_;
  size_t pos_ = 0;
};

}  // namespace ovtypes
