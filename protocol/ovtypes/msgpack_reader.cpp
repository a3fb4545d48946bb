/*
 * Decodes MessagePack items by moving one shared offset over a borrowed buffer. The typed reads
 * peek at the code byte first and leave the offset alone when the kind is wrong, so a caller can
 * still try another read. Once a code is accepted the offset moves past it, and a length or
 * payload cut short then fails without rewinding. The bytes behind a code go through ReadBigEndian
 * or ReadBytes, which hold the bounds checks.
 */
#include "protocol/ovtypes/msgpack_reader.h"

#include <bit>

#include "common/text.h"

namespace ovtypes {
namespace {

zestor::Error InvalidCode(uint8_t code, const char* decoding) {
  return zestor::Error::New(zestor::Format("msgpack: invalid code=%x decoding %s", code, decoding));
}

}  // namespace

const zestor::Error& MsgPackReader::EndOfInput() {
  // Allocated once and never deleted, so the returned reference stays valid even while other
  // static objects are being destroyed.
  static const zestor::Error* const error = new zestor::Error(zestor::Error::New("EOF"));
  return *error;
}

const zestor::Error& MsgPackReader::UnexpectedEndOfInput() {
  static const zestor::Error* const error = new zestor::Error(zestor::Error::New("unexpected EOF"));
  return *error;
}

zestor::Result<uint8_t> MsgPackReader::PeekCode() const {
  if (pos_ >= data_.size()) return EndOfInput();
  return static_cast<uint8_t>(data_[pos_]);
}

zestor::Result<uint8_t> MsgPackReader::ReadCode() {
  // Running out here means that no item has started, hence "EOF". Inside Skip the same error also
  // reports a container whose next entry is missing.
  if (pos_ >= data_.size()) return EndOfInput();
  return static_cast<uint8_t>(data_[pos_++]);
}

zestor::Result<uint64_t> MsgPackReader::ReadBigEndian(int bytes) {
  // Checking the full width first means a short number consumes none of its bytes.
  if (Remaining() < static_cast<size_t>(bytes)) return UnexpectedEndOfInput();
  uint64_t value = 0;
  // The cast to uint8_t stops sign extension where char is signed: a byte 0x80 would otherwise set
  // all the higher bits. Bytes 01 00 give 1, then 256.
  for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<uint8_t>(data_[pos_++]);
  return value;
}

zestor::Result<std::string_view> MsgPackReader::ReadBytes(uint64_t n) {
  // Comparing against the remainder avoids a sum such as pos_ + n that could wrap, and it also
  // makes the size_t casts below lossless.
  if (Remaining() < n) return UnexpectedEndOfInput();
  std::string_view bytes = data_.substr(pos_, static_cast<size_t>(n));
  pos_ += static_cast<size_t>(n);
  return bytes;
}

zestor::Result<uint64_t> MsgPackReader::ReadStringLength(uint8_t code) {
  // The low five bits hold the length, so 0xA5 means 5 bytes. The caller must have consumed the
  // code already, because the wider forms read their length from the current offset.
  if (code >= 0xA0 && code <= 0xBF) return static_cast<uint64_t>(code & 0x1F);
  switch (code) {
    case 0xD9:
    case 0xC4:
      return ReadBigEndian(1);
    case 0xDA:
    case 0xC5:
      return ReadBigEndian(2);
    case 0xDB:
    case 0xC6:
      return ReadBigEndian(4);
    default:
      return InvalidCode(code, "string/bytes length");
  }
}

zestor::Result<uint64_t> MsgPackReader::ReadExtensionLength(uint8_t code) {
  switch (code) {
    case 0xD4:
      return uint64_t{1};
    case 0xD5:
      return uint64_t{2};
    case 0xD6:
      return uint64_t{4};
    case 0xD7:
      return uint64_t{8};
    case 0xD8:
      return uint64_t{16};
    case 0xC7:
      return ReadBigEndian(1);
    case 0xC8:
      return ReadBigEndian(2);
    case 0xC9:
      return ReadBigEndian(4);
    default:
      return InvalidCode(code, "ext length");
  }
}

zestor::Error MsgPackReader::Skip() {
  // Items still to skip; containers add their entries. Every round consumes
  // at least one byte, so the loop ends within the input's length.
  uint64_t pending = 1;
  while (pending > 0) {
    // Each round settles one item and a container adds its children: for 92 01 02 the count goes
    // 1, 0, 2, 1, 0.
    --pending;
    ZESTOR_ASSIGN_OR_RETURN(const uint8_t code, ReadCode());
    uint64_t skip = 0;
    if (code <= 0x7F || code >= 0xE0 || code == 0xC0 || code == 0xC2 || code == 0xC3) {
      // Single-byte items.
    } else if (code >= 0x80 && code <= 0x8F) {
      // An entry is a key and a value, each an item of its own, so 0x82 adds 4.
      pending += 2 * uint64_t{code & 0x0Fu};
    } else if (code >= 0x90 && code <= 0x9F) {
      pending += code & 0x0Fu;
    } else if ((code >= 0xA0 && code <= 0xBF) || (code >= 0xC4 && code <= 0xC6) ||
               (code >= 0xD9 && code <= 0xDB)) {
      ZESTOR_ASSIGN_OR_RETURN(skip, ReadStringLength(code));
    } else if (IsExtensionCode(code)) {
      ZESTOR_ASSIGN_OR_RETURN(skip, ReadExtensionLength(code));
      // The length excludes the type byte: C7 02 05 AA BB has length 2, so 3 bytes are skipped
      // after it.
      ++skip;  // the extension type byte
    } else {
      switch (code) {
        case 0xCA:
          skip = 4;
          break;
        case 0xCB:
          skip = 8;
          break;
        case 0xCC:
        case 0xD0:
          skip = 1;
          break;
        case 0xCD:
        case 0xD1:
          skip = 2;
          break;
        case 0xCE:
        case 0xD2:
          skip = 4;
          break;
        case 0xCF:
        case 0xD3:
          skip = 8;
          break;
        case 0xDC:
        case 0xDD: {
          ZESTOR_ASSIGN_OR_RETURN(const uint64_t n, ReadBigEndian(code == 0xDC ? 2 : 4));
          pending += n;
          break;
        }
        case 0xDE:
        case 0xDF: {
          ZESTOR_ASSIGN_OR_RETURN(const uint64_t n, ReadBigEndian(code == 0xDE ? 2 : 4));
          // The product is taken in 64 bits, so the largest map 32 count, 0xFFFFFFFF, does not
          // wrap when doubled.
          pending += 2 * n;
          break;
        }
        default:  // C1, never used
          return zestor::Error::New(zestor::Format("msgpack: unknown code %x", code));
      }
    }
    // For containers and single-byte items skip is still 0, which succeeds even at the very end of
    // the input.
    ZESTOR_ASSIGN_OR_RETURN(std::string_view ignored, ReadBytes(skip));
    (void)ignored;
  }
  return {};
}

zestor::Error MsgPackReader::ReadNil() {
  ZESTOR_ASSIGN_OR_RETURN(const uint8_t code, PeekCode());
  if (code != 0xC0) return InvalidCode(code, "nil");
  ++pos_;
  return {};
}

zestor::Result<bool> MsgPackReader::ReadBool() {
  ZESTOR_ASSIGN_OR_RETURN(const uint8_t code, PeekCode());
  if (code != 0xC2 && code != 0xC3) return InvalidCode(code, "bool");
  ++pos_;
  return code == 0xC3;
}

zestor::Result<int64_t> MsgPackReader::ReadInt64() {
  ZESTOR_ASSIGN_OR_RETURN(const uint8_t code, PeekCode());
  if (code <= 0x7F) {
    ++pos_;
    return static_cast<int64_t>(code);
  }
  if (code >= 0xE0) {
    ++pos_;
    // Negative fixints are the byte itself read as signed: 0xE0 is -32 and 0xFF is -1.
    return static_cast<int64_t>(static_cast<int8_t>(code));
  }
  int bytes;
  switch (code) {
    case 0xD0:
      bytes = 1;
      break;
    case 0xD1:
      bytes = 2;
      break;
    case 0xD2:
      bytes = 4;
      break;
    case 0xD3:
      bytes = 8;
      break;
    default:
      // Unsigned codes CC to CF end up here too, even when their value would fit an int64.
      return InvalidCode(code, "int64");
  }
  ++pos_;
  ZESTOR_ASSIGN_OR_RETURN(const uint64_t bits, ReadBigEndian(bytes));
  // ReadBigEndian fills the upper bits with zeros, so the value must be narrowed to its encoded
  // width before widening to restore the sign. D1 FF 7F gives 0xFF7F, which is -129 as int16_t but
  // would be 65407 without that step.
  switch (bytes) {
    case 1:
      return static_cast<int64_t>(static_cast<int8_t>(bits));
    case 2:
      return static_cast<int64_t>(static_cast<int16_t>(bits));
    case 4:
      return static_cast<int64_t>(static_cast<int32_t>(bits));
    default:
      return static_cast<int64_t>(bits);
  }
}

zestor::Result<uint64_t> MsgPackReader::ReadUint64() {
  ZESTOR_ASSIGN_OR_RETURN(const uint8_t code, PeekCode());
  if (code <= 0x7F) {
    ++pos_;
    return static_cast<uint64_t>(code);
  }
  if (code < 0xCC || code > 0xCF) return InvalidCode(code, "uint64");
  ++pos_;
  // The four codes are consecutive and double in width: CC gives 1 byte, CD 2, CE 4 and CF 8.
  return ReadBigEndian(1 << (code - 0xCC));
}

zestor::Result<double> MsgPackReader::ReadFloat64() {
  ZESTOR_ASSIGN_OR_RETURN(const uint8_t code, PeekCode());
  if (code == 0xCA) {
    ++pos_;
    ZESTOR_ASSIGN_OR_RETURN(const uint64_t bits, ReadBigEndian(4));
    // Bits 0x3FC00000 give 1.5f, and widening a float to double is exact.
    return static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(bits)));
  }
  if (code == 0xCB) {
    ++pos_;
    ZESTOR_ASSIGN_OR_RETURN(const uint64_t bits, ReadBigEndian(8));
    return std::bit_cast<double>(bits);
  }
  return InvalidCode(code, "float64");
}

zestor::Result<std::string> MsgPackReader::ReadString() {
  ZESTOR_ASSIGN_OR_RETURN(const uint8_t code, PeekCode());
  // These ranges must match those in ReadStringLength. Testing them before consuming leaves the
  // offset on a code of the wrong kind. Nil is refused here, unlike in the header reads.
  if (!(code >= 0xA0 && code <= 0xBF) && !(code >= 0xC4 && code <= 0xC6) &&
      !(code >= 0xD9 && code <= 0xDB)) {
    return InvalidCode(code, "string/bytes length");
  }
  ++pos_;
  ZESTOR_ASSIGN_OR_RETURN(const uint64_t n, ReadStringLength(code));
  ZESTOR_ASSIGN_OR_RETURN(const std::string_view bytes, ReadBytes(n));
  return std::string(bytes);
}

zestor::Result<std::optional<uint32_t>> MsgPackReader::ReadArrayHeader() {
  ZESTOR_ASSIGN_OR_RETURN(const uint8_t code, PeekCode());
  if (code == 0xC0) {
    ++pos_;
    // Nil yields an empty optional, which callers can tell apart from 0x90, an array with a count
    // of 0.
    return std::optional<uint32_t>();
  }
  if (code >= 0x90 && code <= 0x9F) {
    ++pos_;
    return std::optional<uint32_t>(code & 0x0Fu);
  }
  if (code != 0xDC && code != 0xDD) return InvalidCode(code, "array length");
  ++pos_;
  ZESTOR_ASSIGN_OR_RETURN(const uint64_t n, ReadBigEndian(code == 0xDC ? 2 : 4));
  // At most four length bytes were read, so the narrowing loses nothing.
  return std::optional<uint32_t>(static_cast<uint32_t>(n));
}

zestor::Result<std::optional<uint32_t>> MsgPackReader::ReadMapHeader() {
  ZESTOR_ASSIGN_OR_RETURN(const uint8_t code, PeekCode());
  if (code == 0xC0) {
    ++pos_;
    return std::optional<uint32_t>();
  }
  if (code >= 0x80 && code <= 0x8F) {
    ++pos_;
    // The count is of entries, so a caller has two items to read for each one.
    return std::optional<uint32_t>(code & 0x0Fu);
  }
  if (code != 0xDE && code != 0xDF) {
    return zestor::Error::New(
        zestor::Format("msgpack: unexpected code=%x decoding map length", code));
  }
  ++pos_;
  ZESTOR_ASSIGN_OR_RETURN(const uint64_t n, ReadBigEndian(code == 0xDE ? 2 : 4));
  return std::optional<uint32_t>(static_cast<uint32_t>(n));
}

}  // namespace ovtypes
