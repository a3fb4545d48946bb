/*
 * Pins EncodeArgument to exact bytes, lists inputs it must refuse, and checks the types that
 * TypeOfJSON derives. Table entries run under SCOPED_TRACE, so a failure shows the JSON text it
 * came from. For a dynamic parameter the expected bytes are a two-element array of type text and
 * value, except for null, which is a bare nil.
 */
#include "tools/zestor-call/json_argument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/ovtypes/type.h"

namespace zestor::call {
namespace {

// Taking ints lets the table write 0xff without a cast, and building a std::string keeps zero
// bytes, at which a plain C string would end.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

struct EncodeCase {
  const char* json;
  ovtypes::Type type;
  std::string msgpack;
};

TEST(EncodeArgumentTest, EncodesAgainstTheParameterType) {
  // 9007199254740993 is 2^53 + 1, the first positive integer a 64-bit float cannot hold; a detour
  // through double would lose the final 0x01. In the 1e400 case 0x0191 is the text length, 401: a
  // 1 and 400 zeros. Likewise 0x1d and 0x17 are the lengths 29 and 23 of the type texts. Literals
  // are split after \xa1 because the hex escape would swallow a following a or b.
  const std::vector<EncodeCase> cases = {
      {"5", ovtypes::NumberType(), Bytes({0x05})},
      {"-1", ovtypes::NumberType(), Bytes({0xff})},
      {"1.5", ovtypes::NumberType(), Bytes({0xcb, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0})},
      // Beyond a 64-bit float: exact integer, and a decimal text.
      {"9007199254740993", ovtypes::NumberType(), Bytes({0xcf, 0x00, 0x20, 0, 0, 0, 0, 0, 0x01})},
      {"1e400", ovtypes::NumberType(),
       "\xda\x01\x91"
       "1" +
           std::string(400, '0')},
      {"\"7\"", ovtypes::NumberType(), Bytes({0x07})},
      {"\"hi\"", ovtypes::StringType(), "\xa2hi"},
      {"true", ovtypes::BoolType(), Bytes({0xc3})},
      {"null", ovtypes::StringType(), Bytes({0xc0})},
      {"[\"a\",\"b\"]", ovtypes::List(ovtypes::StringType()),
       "\x92\xa1"
       "a\xa1"
       "b"},
      {"{\"k\":\"v\"}", ovtypes::Map(ovtypes::StringType()), "\x81\xa1k\xa1v"},
      // Dynamic: the value travels with its JSON-derived type.
      {"\"hi\"", ovtypes::DynamicPseudoType(), "\x92\xc4\x08\"string\"\xa2hi"},
      {"5", ovtypes::DynamicPseudoType(), "\x92\xc4\x08\"number\"\x05"},
      {"null", ovtypes::DynamicPseudoType(), Bytes({0xc0})},
      {"[1,\"a\"]", ovtypes::DynamicPseudoType(),
       "\x92\xc4\x1d[\"tuple\",[\"number\",\"string\"]]\x92\x01\xa1"
       "a"},
      {"{\"a\":true}", ovtypes::DynamicPseudoType(),
       "\x92\xc4\x17[\"object\",{\"a\":\"bool\"}]\x81\xa1"
       "a\xc3"},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.json);
    zestor::Result<std::string> encoded = EncodeArgument(c.json, c.type);
    ASSERT_TRUE(encoded.ok()) << encoded.error().Message();
    EXPECT_EQ(*encoded, c.msgpack);
  }
}

TEST(EncodeArgumentTest, RefusesTextsThatAreNotOneUsableJSONValue) {
  // Two sorts of refusal: texts that are not one complete JSON value, such as "1 2" or "[1", and
  // valid values that do not convert to the type, such as "abc" for a number.
  const std::vector<std::pair<const char*, ovtypes::Type>> cases = {
      {"10.0.0.1", ovtypes::StringType()},  // unquoted text
      {"", ovtypes::StringType()},
      {"1 2", ovtypes::NumberType()},
      {"\"abc\"", ovtypes::NumberType()},
      {"[1", ovtypes::DynamicPseudoType()},
      {"{\"k\":1}", ovtypes::List(ovtypes::StringType())},
      {"\"yes\"", ovtypes::BoolType()},
  };
  for (const auto& [json, type] : cases) {
    SCOPED_TRACE(json);
    EXPECT_FALSE(EncodeArgument(json, type).ok());
  }
}

TEST(TypeOfJSONTest, NestedValuesAndDeepInput) {
  zestor::Result<ovtypes::Type> type = TypeOfJSON(R"({"l":[1,[null]],"s":"x"})");
  ASSERT_TRUE(type.ok()) << type.error().Message();
  EXPECT_EQ(type->MarshalJSON(),
            R"(["object",{"l":["tuple",["number",["tuple",["dynamic"]]]],"s":"string"}])");
  // The brackets balance, so only the depth can make this fail.
  EXPECT_FALSE(TypeOfJSON(std::string(100000, '[') + std::string(100000, ']')).ok());
}

}  // namespace
}  // namespace zestor::call
