/*
 * Checks the bytes MsgPackWriter appends, without going through values or types. The buffers are
 * plain strings rendered as hex for comparison. The cases sit on both sides of the limits where a
 * header or an integer changes its form, and the last test covers counts that have no form.
 */
#include "protocol/ovtypes/msgpack_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ovtypes {
namespace {

// "cc 80" style rendering, so failures show the bytes.
std::string Hex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    // The cast keeps bytes from 80 up from becoming negative indexes where char is signed.
    const auto u = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += kHex[u >> 4];
    out += kHex[u & 0xF];
  }
  return out;
}

TEST(MsgPackWriterTest, IntegersUseTheSmallestForm) {
  // -129 is the first value below the one-byte range; its low two bytes are ff 7f, so it becomes
  // d1 ff 7f. Non-negative values take the unsigned forms, which is why the int64 maximum begins
  // with cf, not d3.
  const struct {
    int64_t value;
    const char* hex;
  } cases[] = {
      {0, "00"},
      {127, "7f"},
      {128, "cc 80"},
      {255, "cc ff"},
      {256, "cd 01 00"},
      {65535, "cd ff ff"},
      {65536, "ce 00 01 00 00"},
      {4294967295LL, "ce ff ff ff ff"},
      {4294967296LL, "cf 00 00 00 01 00 00 00 00"},
      {std::numeric_limits<int64_t>::max(), "cf 7f ff ff ff ff ff ff ff"},
      {-1, "ff"},
      {-32, "e0"},
      {-33, "d0 df"},
      {-128, "d0 80"},
      {-129, "d1 ff 7f"},
      {-32768, "d1 80 00"},
      {-32769, "d2 ff ff 7f ff"},
      {-2147483648LL, "d2 80 00 00 00"},
      {-2147483649LL, "d3 ff ff ff ff 7f ff ff ff"},
      {std::numeric_limits<int64_t>::min(), "d3 80 00 00 00 00 00 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::string out;
    MsgPackWriter(out).WriteInt(c.value);
    EXPECT_EQ(Hex(out), c.hex);
  }
}

TEST(MsgPackWriterTest, ScalarsAndExtension) {
  // One writer appends the items back to back, so the expectation also shows that nothing is put
  // between them.
  std::string out;
  MsgPackWriter w(out);
  w.WriteNil();
  w.WriteBool(false);
  w.WriteBool(true);
  w.WriteFloat64(1.5);
  w.WriteFloat64(std::numeric_limits<double>::infinity());
  // The bit pattern is kept, so the sign of negative zero survives as the leading 80.
  w.WriteFloat64(-0.0);
  w.WriteFixExt1(0, 0);
  w.WriteUint(std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(Hex(out),
            "c0 c2 c3 cb 3f f8 00 00 00 00 00 00 cb 7f f0 00 00 00 00 00 00 "
            "cb 80 00 00 00 00 00 00 00 d4 00 00 cf ff ff ff ff ff ff ff ff");
}

// The header bytes (everything before the payload) for a length.
std::string StringHeader(size_t n, bool binary) {
  std::string out;
  MsgPackWriter w(out);
  // An Error tests true when it is set, so EXPECT_FALSE means that the write succeeded.
  EXPECT_FALSE(binary ? w.WriteBinary(std::string(n, 'x')) : w.WriteString(std::string(n, 'x')));
  EXPECT_EQ(out.size() >= n, true);
  // The payload is the last n bytes, so what comes before it is the header: 32 bytes of text give
  // 34 bytes, and d9 20 is left.
  return Hex(out.substr(0, out.size() - n));
}

TEST(MsgPackWriterTest, StringAndBinaryHeadersAtSizeBoundaries) {
  EXPECT_EQ(StringHeader(0, false), "a0");
  EXPECT_EQ(StringHeader(31, false), "bf");
  EXPECT_EQ(StringHeader(32, false), "d9 20");
  EXPECT_EQ(StringHeader(255, false), "d9 ff");
  EXPECT_EQ(StringHeader(256, false), "da 01 00");
  EXPECT_EQ(StringHeader(65535, false), "da ff ff");
  EXPECT_EQ(StringHeader(65536, false), "db 00 01 00 00");
  EXPECT_EQ(StringHeader(0, true), "c4 00");
  EXPECT_EQ(StringHeader(255, true), "c4 ff");
  EXPECT_EQ(StringHeader(256, true), "c5 01 00");
  EXPECT_EQ(StringHeader(65535, true), "c5 ff ff");
  EXPECT_EQ(StringHeader(65536, true), "c6 00 01 00 00");
}

TEST(MsgPackWriterTest, ArrayAndMapHeadersAtSizeBoundaries) {
  const struct {
    uint64_t count;
    const char* array;
    const char* map;
  } cases[] = {
      {0, "90", "80"},
      {15, "9f", "8f"},
      {16, "dc 00 10", "de 00 10"},
      {65535, "dc ff ff", "de ff ff"},
      {65536, "dd 00 01 00 00", "df 00 01 00 00"},
      {4294967295ULL, "dd ff ff ff ff", "df ff ff ff ff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::string array, map;
    // Only the header is written, so the largest count, 4294967295, needs no elements in memory.
    EXPECT_FALSE(MsgPackWriter(array).WriteArrayHeader(c.count));
    EXPECT_FALSE(MsgPackWriter(map).WriteMapHeader(c.count));
    EXPECT_EQ(Hex(array), c.array);
    EXPECT_EQ(Hex(map), c.map);
  }
}

TEST(MsgPackWriterTest, CountsWithoutAFormAreRefused) {
  // Both calls share this buffer, which must still be empty after two counts that are one above
  // the limit.
  std::string out;
  MsgPackWriter w(out);
  EXPECT_EQ(w.WriteArrayHeader(4294967296ULL).Message(),
            "msgpack: array of length 4294967296 is too long to encode");
  EXPECT_TRUE(w.WriteMapHeader(4294967296ULL));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace ovtypes
