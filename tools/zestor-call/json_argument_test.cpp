/*
 * Checks the MessagePack bytes that EncodeArgument produces for a JSON text and a parameter type,
 * the errors it gives for unusable input, and the type that TypeOfJSON infers. Expected bytes are
 * compared whole, so a different but equivalent encoding would fail too.
 */
#include "tools/zestor-call/json_argument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/ovtypes/type.h"

namespace zestor::call {
namespace {

// Takes ints so that values above 0x7f need no cast at the call, and keeps zero bytes, at which a
// string built from a plain literal would end.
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
  // Some literals are split right after a hex escape, because the escape would otherwise swallow a
  // following a, b or 1 as another hex digit. The text expected for 1e400 is a one and 400 zeros,
  // 401 characters.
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
  struct Case {
    const char* json;
    ovtypes::Type type;
    const char* message;
  };
  // EncodeArgument reports its own errors, not the host's refusals: "abc" for a number fails while
  // parsing, whereas "7" in the table above is accepted and encoded as the number.
  const std::vector<Case> cases = {
      {"10.0.0.1", ovtypes::StringType(),  // unquoted text
       "invalid character '.' after top-level value"},
      {"", ovtypes::StringType(), "unexpected end of JSON input"},
      {"1 2", ovtypes::NumberType(), "invalid character '2' after top-level value"},
      {"\"abc\"", ovtypes::NumberType(), "error parsing number: unexpected \"a\" at offset 0"},
      {"[1", ovtypes::DynamicPseudoType(), "unexpected end of JSON input"},
      {"{\"k\":1}", ovtypes::List(ovtypes::StringType()), "invalid JSON, expected '[', got '{'"},
      {"\"yes\"", ovtypes::BoolType(), "unsupported type string sent as ovtypes.Bool"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(EncodeArgument(c.json, c.type).error().Message(), c.message);
  }
}

TEST(TypeOfJSONTest, NestedValuesAndDeepInput) {
  // The inner null has no type of its own to show, so it is inferred as dynamic, and both arrays
  // become tuples.
  zestor::Result<ovtypes::Type> type = TypeOfJSON(R"({"l":[1,[null]],"s":"x"})");
  ASSERT_TRUE(type.ok()) << type.error().Message();
  EXPECT_EQ(type->MarshalJSON(),
            R"(["object",{"l":["tuple",["number",["tuple",["dynamic"]]]],"s":"string"}])");
  // The brackets balance, so depth is the one thing wrong with this text; it must end in an error
  // at the limit instead of 100000 levels of nesting.
  EXPECT_EQ(TypeOfJSON(std::string(100000, '[') + std::string(100000, ']')).error().Message(),
            "exceeded max depth of 256 nested arrays and objects");
}

}  // namespace
}  // namespace zestor::call
