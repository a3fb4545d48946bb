/*
 * Checks the reader in two ways: by reading back what MsgPackWriter produced, and by feeding it
 * hand-written bytes where the exact encoding or the error text matters. The reader borrows its
 * input, so the tests keep each buffer in a named string that outlives the reader.
 */
#include "protocol/ovtypes/msgpack_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "protocol/ovtypes/msgpack_writer.h"

namespace ovtypes {
namespace {

// Taking ints lets byte values above 0x7F and character literals share one list without narrowing
// errors.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (const int b : bytes) out += static_cast<char>(b);
  return out;
}

TEST(MsgPackReaderTest, ReadsWhatTheWriterWrites) {
  std::string data;
  MsgPackWriter w(data);
  // The negative values sit on both sides of the width limits: -32 is the last fixint, -128 the
  // last int 8 and -32768 the last int 16.
  const int64_t ints[] = {0,    127,    -1,     -32,       -33,       -128,
                          -129, -32768, -32769, INT32_MIN, INT64_MIN, INT64_MAX - 1};
  for (const int64_t i : ints) {
    // Only negative entries are written, and the read loop below must skip the same ones, or every
    // later read would be out of step.
    if (i < 0) w.WriteInt(i);
  }
  const uint64_t uints[] = {0, 127, 128, 255, 256, 65535, 65536, 4294967295ULL, UINT64_MAX};
  for (const uint64_t u : uints) w.WriteUint(u);
  w.WriteFloat64(-2.25);
  w.WriteBool(true);
  ASSERT_FALSE(w.WriteString("hello"));
  // 300 bytes do not fit a one-byte length, so a wider length field has to be read back.
  ASSERT_FALSE(w.WriteBinary(std::string(300, 'b')));
  // 70000 is above 65535 and needs the 32-bit count. No elements are written after it, so the next
  // read meets the map header directly.
  ASSERT_FALSE(w.WriteArrayHeader(70000));
  ASSERT_FALSE(w.WriteMapHeader(3));
  w.WriteNil();

  MsgPackReader r(data);
  for (const int64_t i : ints) {
    if (i >= 0) continue;
    auto got = r.ReadInt64();
    ASSERT_TRUE(got.ok()) << got.error().Message();
    EXPECT_EQ(*got, i);
  }
  for (const uint64_t u : uints) {
    auto got = r.ReadUint64();
    ASSERT_TRUE(got.ok()) << got.error().Message();
    EXPECT_EQ(*got, u);
  }
  EXPECT_EQ(*r.ReadFloat64(), -2.25);
  EXPECT_EQ(*r.ReadBool(), true);
  EXPECT_EQ(*r.ReadString(), "hello");
  EXPECT_EQ(*r.ReadString(), std::string(300, 'b'));
  EXPECT_EQ(*r.ReadArrayHeader(), std::optional<uint32_t>(70000));
  EXPECT_EQ(*r.ReadMapHeader(), std::optional<uint32_t>(3));
  // This consumes the nil written last, which a header read reports as no count.
  EXPECT_EQ(*r.ReadArrayHeader(), std::nullopt);
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_TRUE(r.PeekCode().error().Is(MsgPackReader::EndOfInput()));
}

TEST(MsgPackReaderTest, FixintsAndFloat32) {
  // The bytes hold four items: 05, E0, then D0 80 as an int 8, then CA with the float bits
  // 0x3FC00000, which are 1.5.
  const std::string r_data = Bytes({0x05, 0xE0, 0xD0, 0x80, 0xCA, 0x3F, 0xC0, 0x00, 0x00});
  MsgPackReader r(r_data);
  EXPECT_EQ(*r.ReadInt64(), 5);
  EXPECT_EQ(*r.ReadInt64(), -32);
  EXPECT_EQ(*r.ReadInt64(), -128);
  EXPECT_EQ(*r.ReadFloat64(), 1.5);
}

TEST(MsgPackReaderTest, WrongKindMessages) {
  // The lambdas capture nothing, so they convert to the plain function pointer and let one table
  // hold reads with different result types.
  const struct {
    std::string data;
    const char* want;
    zestor::Error (*read)(MsgPackReader&);
  } cases[] = {
      {Bytes({0x01}), "msgpack: invalid code=1 decoding bool",
       [](MsgPackReader& r) { return r.ReadBool().error(); }},
      {Bytes({0xC0}), "msgpack: invalid code=c0 decoding string/bytes length",
       [](MsgPackReader& r) { return r.ReadString().error(); }},
      {Bytes({0x90}), "msgpack: invalid code=90 decoding string/bytes length",
       [](MsgPackReader& r) { return r.ReadString().error(); }},
      {Bytes({0x80}), "msgpack: invalid code=80 decoding array length",
       [](MsgPackReader& r) { return r.ReadArrayHeader().error(); }},
      {Bytes({0xA1, 0x61}), "msgpack: unexpected code=a1 decoding map length",
       [](MsgPackReader& r) { return r.ReadMapHeader().error(); }},
      {Bytes({0xCC, 0x01}), "msgpack: invalid code=cc decoding int64",
       [](MsgPackReader& r) { return r.ReadInt64().error(); }},
      {Bytes({0xD0, 0x01}), "msgpack: invalid code=d0 decoding uint64",
       [](MsgPackReader& r) { return r.ReadUint64().error(); }},
      {Bytes({0x01}), "msgpack: invalid code=1 decoding float64",
       [](MsgPackReader& r) { return r.ReadFloat64().error(); }},
      {Bytes({}), "EOF", [](MsgPackReader& r) { return r.ReadBool().error(); }},
      {Bytes({0xA3, 0x61}), "unexpected EOF",
       [](MsgPackReader& r) { return r.ReadString().error(); }},
      {Bytes({0xCD, 0x01}), "unexpected EOF",
       [](MsgPackReader& r) { return r.ReadUint64().error(); }},
      {Bytes({0xDC, 0x01}), "unexpected EOF",
       [](MsgPackReader& r) { return r.ReadArrayHeader().error(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    MsgPackReader r(c.data);
    // Messages are compared whole, which also fixes the code's format as lowercase hex without
    // padding: 0x01 prints as 1. Empty input gives "EOF", while A3 61, three bytes promised and
    // one present, gives "unexpected EOF".
    EXPECT_EQ(c.read(r).Message(), c.want);
  }
}

TEST(MsgPackReaderTest, HugeLengthsFailWithoutAllocating) {
  // A str 32 and a bin 32 claiming 4 GiB, with three bytes behind them.
  for (const int code : {0xDB, 0xC6}) {
    const std::string r_data = Bytes({code, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'});
    MsgPackReader r(r_data);
    EXPECT_TRUE(r.ReadString().error().Is(MsgPackReader::UnexpectedEndOfInput()));
  }
  // An array 32 header only reports its count; skipping it runs out of input.
  const std::string r_data = Bytes({0xDD, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
  MsgPackReader r(r_data);
  EXPECT_EQ(*r.ReadArrayHeader(), std::optional<uint32_t>(0xFFFFFFFFu));
  const std::string s_data = Bytes({0xDF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
  MsgPackReader s(s_data);
  // The map header leaves 2 * 0xFFFFFFFF items pending. The byte 01 settles one, and the next
  // round finds no code to read, so the error is the end-of-input one.
  EXPECT_TRUE(s.Skip().Is(MsgPackReader::EndOfInput()));
}

TEST(MsgPackReaderTest, SkipsWholeItems) {
  // Covers each extension form, including an ext 32 of length 0 that still carries its type byte.
  // The item starting with 0x92 nests a map, an array and a float, followed by nil.
  const std::string items[] = {
      Bytes({0xD4, 0x00, 0x00}),
      Bytes({0xD5, 0x01, 0x00, 0x00}),
      Bytes({0xD6, 0x01, 1, 2, 3, 4}),
      Bytes({0xD7, 0x01, 1, 2, 3, 4, 5, 6, 7, 8}),
      Bytes({0xD8, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
      Bytes({0xC7, 0x02, 0x05, 0xAA, 0xBB}),
      Bytes({0xC8, 0x00, 0x01, 0x05, 0xAA}),
      Bytes({0xC9, 0x00, 0x00, 0x00, 0x00, 0x05}),
      Bytes({0x92, 0x81, 0xA1, 'k', 0x93, 0x01, 0xC3, 0xCB, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0}),
      Bytes({0xDE, 0x00, 0x01, 0xC4, 0x01, 'x', 0xDC, 0x00, 0x00}),
  };
  for (const std::string& item : items) {
    SCOPED_TRACE(item.size());
    // The extra byte 2A marks where the item ends: skipping too little or too much would leave
    // something else at the offset.
    const std::string data = item + Bytes({0x2A});
    MsgPackReader r(data);
    ASSERT_FALSE(r.Skip()) << r.Skip().Message();
    EXPECT_EQ(*r.PeekCode(), 0x2A);
  }
  // A fixext 16 needs 17 bytes after its code, and only three are there.
  const std::string truncated_data = Bytes({0xD8, 0x00, 1, 2});
  MsgPackReader truncated(truncated_data);
  EXPECT_TRUE(truncated.Skip().Is(MsgPackReader::UnexpectedEndOfInput()));
  const std::string unused_data = Bytes({0xC1});
  MsgPackReader unused(unused_data);
  EXPECT_EQ(unused.Skip().Message(), "msgpack: unknown code c1");
}

TEST(MsgPackReaderTest, SkipHandlesDeepNestingWithoutRecursion) {
  // Each 0x91 is an array of one element, so the pending count only moves between 1 and 0 for
  // 100000 levels, far beyond kMaxMsgPackNestingDepth.
  const std::string deep = std::string(100000, static_cast<char>(0x91)) + Bytes({0x01});
  MsgPackReader r(deep);
  EXPECT_FALSE(r.Skip());
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(MsgPackReaderTest, CodeClasses) {
  // Walking all 256 codes also covers the neighbours of both ranges, such as C6, CA, D3 and D9,
  // which must be refused.
  for (int c = 0; c < 256; ++c) {
    const bool ext = (c >= 0xD4 && c <= 0xD8) || (c >= 0xC7 && c <= 0xC9);
    EXPECT_EQ(MsgPackReader::IsExtensionCode(static_cast<uint8_t>(c)), ext) << c;
  }
  EXPECT_TRUE(MsgPackReader::IsNilCode(0xC0));
}

}  // namespace
}  // namespace ovtypes
