/*
 * Checks the bytes and error texts that Value::MarshalMsgPack produces. The local Encode helper
 * folds both outcomes into one string, hex on success and the error text on failure, so an
 * expectation is a plain string comparison. The tests go from scalars through length boundaries
 * and nested collections to dynamic slots and errors. Several long outputs are compared by their
 * leading characters, where each byte takes two digits and a space.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "protocol/ovtypes/attribute_path_error.h"
#include "protocol/ovtypes/payload.h"
#include "protocol/ovtypes/value.h"

namespace ovtypes {
namespace {

std::string Hex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    // Where char is signed, a byte such as c3 is negative; without the cast the shift would give a
    // negative index into kHex.
    const auto u = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += kHex[u >> 4];
    out += kHex[u & 0xF];
  }
  return out;
}

// Hex of the value's form against `type`, or "error: <text>".
std::string Encode(const Value& value, const Type& type) {
  auto bytes = value.MarshalMsgPack(type);
  if (!bytes.ok()) return "error: " + bytes.error().Message();
  return Hex(*bytes);
}

std::string HexOfText(const std::string& text) { return Hex(text); }

// A text that fails to parse marks the test as failed and yields a default Number, so the rest of
// the table still runs.
Number Parsed(const char* text) {
  auto n = Number::Parse(text);
  EXPECT_TRUE(n.ok()) << text;
  return n.ok() ? *n : Number();
}

// Each value is encoded against its own type. After infinities, EncodeNumber tries an exact int64,
// so 2.0 becomes 02 and -0.0 loses its sign and becomes 00; then an exact double that is not an
// integer; then decimal text. 2^63 is one past the int64 range and so becomes text, b3 being the
// header of a 19-byte string.
TEST(MsgPackValueWriterTest, Primitives) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    Value value;
    std::string want;
  } cases[] = {
      {NewValue(BoolType(), true), "c3"},
      {NewValue(BoolType(), false), "c2"},
      {NewValue(BoolType(), UnknownValue), "d4 00 00"},
      {NewValue(BoolType(), nullptr), "c0"},
      {NewValue(StringType(), "hi"), "a2 68 69"},
      {NewValue(StringType(), ""), "a0"},
      {NewValue(NumberType(), 0), "00"},
      {NewValue(NumberType(), 127), "7f"},
      {NewValue(NumberType(), 128), "cc 80"},
      {NewValue(NumberType(), -1), "ff"},
      {NewValue(NumberType(), -33), "d0 df"},
      {NewValue(NumberType(), 1.5), "cb 3f f8 00 00 00 00 00 00"},
      {NewValue(NumberType(), inf), "cb 7f f0 00 00 00 00 00 00"},
      {NewValue(NumberType(), -inf), "cb ff f0 00 00 00 00 00 00"},
      {NewValue(NumberType(), -0.0), "00"},
      {NewValue(NumberType(), 2.0), "02"},
      {NewValue(NumberType(), Parsed("1.0")), "01"},
      {NewValue(NumberType(), Parsed("-9223372036854775808")), "d3 80 00 00 00 00 00 00 00"},
      {NewValue(NumberType(), Parsed("9223372036854775807")), "cf 7f ff ff ff ff ff ff ff"},
      // Beyond int64: a decimal string; 2^64 as its twenty digits.
      {NewValue(NumberType(), Parsed("18446744073709551616")),
       "b4 " + HexOfText("18446744073709551616")},
      {NewValue(NumberType(), Parsed("9223372036854775808")),
       "b3 " + HexOfText("9223372036854775808")},
      {NewValue(NumberType(), Parsed("-9223372036854775809")),
       "b4 " + HexOfText("-9223372036854775809")},
      // The same from a double: still its exact twenty digits, which read back
      // as the same number at 512 bits (a double's shortest digits would not).
      {NewValue(NumberType(), 18446744073709551616.0), "b4 " + HexOfText("18446744073709551616")},
      {NewValue(NumberType(), 0x1p70), "b6 " + HexOfText("1180591620717411303424")},
      // A fraction that a double cannot hold exactly.
      {NewValue(NumberType(), Parsed("0.1")), "a3 " + HexOfText("0.1")},
      // A fraction that a double holds exactly, even at 512 bits.
      {NewValue(NumberType(), Parsed("0.5")), "cb 3f e0 00 00 00 00 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.String());
    const Type& type = c.value.Type();
    EXPECT_EQ(Encode(c.value, type), c.want);
  }
  // 1e400 has 401 digits: a str 16 item.
  EXPECT_EQ(Encode(NewValue(NumberType(), Parsed("1e400")), NumberType()).substr(0, 8), "da 01 91");
}

TEST(MsgPackValueWriterTest, StringHeaderBoundaries) {
  const struct {
    size_t size;
    const char* header;
  } cases[] = {{31, "bf"},        {32, "d9 20"},       {255, "d9 ff"},
               {256, "da 01 00"}, {65535, "da ff ff"}, {65536, "db 00 01 00 00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string hex = Encode(NewValue(StringType(), std::string(c.size, 'x')), StringType());
    EXPECT_EQ(hex.substr(0, std::string(c.header).size()), c.header);
    // A header of h bytes takes 3h - 1 characters and each payload byte adds a space and two
    // digits. For 31 bytes that is 2 + 93 = 95, so a missing or extra payload byte is noticed too.
    EXPECT_EQ(hex.size(), std::string(c.header).size() + 3 * c.size);
  }
}

std::vector<Value> Bools(size_t n) { return std::vector<Value>(n, NewValue(BoolType(), true)); }

TEST(MsgPackValueWriterTest, CollectionHeaderBoundaries) {
  const struct {
    size_t size;
    const char* array;
    const char* map;
  } cases[] = {{15, "9f", "8f"},
               {16, "dc 00 10", "de 00 10"},
               {65535, "dc ff ff", "de ff ff"},
               {65536, "dd 00 01 00 00", "df 00 01 00 00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const Value list = NewValue(List(BoolType()), Bools(c.size));
    EXPECT_EQ(Encode(list, list.Type()).substr(0, std::string(c.array).size()), c.array);
    std::map<std::string, Value> entries;
    // The index as text gives distinct keys; emplace would drop equal ones and the count in the
    // header would fall short.
    for (size_t i = 0; i < c.size; ++i)
      entries.emplace(std::to_string(i), NewValue(BoolType(), true));
    const Value map = NewValue(Map(BoolType()), entries);
    EXPECT_EQ(Encode(map, map.Type()).substr(0, std::string(c.map).size()), c.map);
  }
}

TEST(MsgPackValueWriterTest, Composites) {
  // Lists b before a, while the encoder walks the type's attributes in the order of a std::map, so
  // the name a (a1 61) comes first after the header 82.
  const Type object_type = Object({{"b", NumberType()}, {"a", StringType()}});
  // An empty list is 90, a header with count zero, while a null list is c0, so a reader can tell
  // them apart.
  const struct {
    Value value;
    Type type;
    std::string want;
  } cases[] = {
      {NewValue(List(StringType()),
                std::vector<Value>{NewValue(StringType(), "a"), NewValue(StringType(), nullptr)}),
       List(StringType()), "92 a1 61 c0"},
      {NewValue(Set(NumberType()), std::vector<Value>{NewValue(NumberType(), 1)}),
       Set(NumberType()), "91 01"},
      {NewValue(
           Tuple({StringType(), BoolType()}),
           std::vector<Value>{NewValue(StringType(), "x"), NewValue(BoolType(), UnknownValue)}),
       Tuple({StringType(), BoolType()}), "92 a1 78 d4 00 00"},
      {NewValue(Map(NumberType()), std::map<std::string, Value>{{"k", NewValue(NumberType(), 5)}}),
       Map(NumberType()), "81 a1 6b 05"},
      // Attributes in ascending byte order of names.
      {NewValue(object_type, std::map<std::string, Value>{{"b", NewValue(NumberType(), 2)},
                                                          {"a", NewValue(StringType(), "s")}}),
       object_type, "82 a1 61 a1 73 a1 62 02"},
      {NewValue(List(StringType()), std::vector<Value>{}), List(StringType()), "90"},
      {NewValue(List(StringType()), nullptr), List(StringType()), "c0"},
      {NewValue(Object({}), std::map<std::string, Value>{}), Object({}), "80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.String());
    EXPECT_EQ(Encode(c.value, c.type), c.want);
  }
}

TEST(MsgPackValueWriterTest, DynamicSlotsCarryTheType) {
  // The JSON form of the type includes its quotes and is eight bytes long: hence c4 08, a binary
  // of length 8, after 92, the array of two.
  const std::string string_type = HexOfText("\"string\"");
  EXPECT_EQ(Encode(NewValue(StringType(), "hi"), DynamicPseudoType()),
            "92 c4 08 " + string_type + " a2 68 69");
  // Unknown and null values of a concrete type are still wrapped.
  EXPECT_EQ(Encode(NewValue(StringType(), UnknownValue), DynamicPseudoType()),
            "92 c4 08 " + string_type + " d4 00 00");
  EXPECT_EQ(Encode(NewValue(StringType(), nullptr), DynamicPseudoType()),
            "92 c4 08 " + string_type + " c0");
  // Values whose own type is dynamic are not.
  EXPECT_EQ(Encode(NewValue(DynamicPseudoType(), nullptr), DynamicPseudoType()), "c0");
  EXPECT_EQ(Encode(NewValue(DynamicPseudoType(), UnknownValue), DynamicPseudoType()), "d4 00 00");
  // Dynamic elements inside a list type.
  const Value list = NewValue(List(NumberType()), std::vector<Value>{NewValue(NumberType(), 3)});
  // The expected element type is dynamic though the list's own is Number. The list itself gets the
  // plain header 91; its element becomes a pair of type and value.
  EXPECT_EQ(Encode(list, List(DynamicPseudoType())),
            "91 92 c4 08 " + HexOfText("\"number\"") + " 03");
  // The 300-letter name takes the type form beyond 255 bytes, the most that c4 can state. The JSON
  // around the name adds 24 bytes, and 324 is 01 44 in hex.
  const Type long_type = Object({{std::string(300, 'a'), StringType()}});
  const std::string hex = Encode(NewValue(long_type, UnknownValue), DynamicPseudoType());
  EXPECT_EQ(hex.substr(0, 11), "92 c5 01 44");  // bin 16 for 324 bytes of type form
}

TEST(MsgPackValueWriterTest, Errors) {
  const Type object_type = Object({{"a", StringType()}, {"b", StringType()}});
  const Value object = NewValue(Object({{"a", StringType()}}),
                                std::map<std::string, Value>{{"a", NewValue(StringType(), "x")}});
  // The expected type drives the walk: a is found and written, then b is missing. The bytes
  // already written are dropped, since MarshalMsgPack returns the error in place of its buffer.
  EXPECT_EQ(Encode(object, object_type), "error: AttributeName(\"b\"): no value set");
  EXPECT_EQ(Encode(NewValue(BoolType(), true), StringType()),
            "error: unexpected value type bool, ovtypes.String values must be of type std::string");
  const Value nested =
      NewValue(List(List(BoolType())),
               std::vector<Value>{
                   NewValue(List(BoolType()), std::vector<Value>{NewValue(BoolType(), true)})});
  // Both list levels match and only the innermost element type differs, so the path holds one
  // index per level.
  EXPECT_EQ(Encode(nested, List(List(NumberType()))),
            "error: ElementKeyInt(0).ElementKeyInt(0): unexpected value type bool, ovtypes.Number "
            "values must be of type ovtypes.Number");
  // A known value of dynamic type skips the wrapper, and its case in the switch only breaks out to
  // the final error.
  EXPECT_EQ(Encode(NewValue(DynamicPseudoType(), "x"), DynamicPseudoType()),
            "error: unknown type ovtypes.DynamicPseudoType");
  EXPECT_EQ(Encode(NewValue(Tuple({BoolType()}), std::vector<Value>{NewValue(BoolType(), true)}),
                   Tuple({BoolType(), BoolType()})),
            "error: error encoding tuple: 1 elements, type ovtypes.Tuple[ovtypes.Bool, "
            "ovtypes.Bool] requires 2 elements");
  // Plain decimal text is bounded: 1e2000000 would need two million digits.
  EXPECT_EQ(Encode(NewValue(NumberType(), Parsed("-1e2000000")), NumberType()).substr(0, 200),
            "error: error encoding number string value: -1e+2000000 needs more than 1048576 "
            "characters in plain decimal notation");
  // A tiny number needs as many places as a huge one, so the length bound takes the absolute value
  // of the exponent.
  EXPECT_EQ(Encode(NewValue(NumberType(), Parsed("1e-2000000")), NumberType()).substr(0, 200),
            "error: error encoding number string value: 1e-2000000 needs more than 1048576 "
            "characters in plain decimal notation");
  // 1e1000000 has 1000001 digits, 0f 42 41 in hex, and stays below the limit of 1048576, so it is
  // written as a string with a db header.
  EXPECT_EQ(Encode(NewValue(NumberType(), Parsed("1e1000000")), NumberType()).substr(0, 15),
            "db 00 0f 42 41 ");
  // Errors inside a dynamic slot keep the inner path behind the wrapper text.
  const Type optional_b = Object({{"a", StringType()}, {"b", StringType()}}, {"b"});
  // NewValue takes this value without b, which the type also names in the second argument of
  // Object. Encoding still requires a value for each attribute of the type.
  const Value partial =
      NewValue(optional_b, std::map<std::string, Value>{{"a", NewValue(StringType(), "x")}});
  EXPECT_EQ(Encode(partial, DynamicPseudoType()),
            "error: error marshaling DynamicPseudoType value: AttributeName(\"b\"): no value set");
}

}  // namespace
}  // namespace ovtypes
