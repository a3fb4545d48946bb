/*
 * Pins down the JSON type form from both sides: the exact text that types are written as, and what
 * reading gives for well-formed, malformed and oversized input. Tables of cases go through
 * MarshalJSON or ParseJSONType and are compared as whole strings, so rewording an error message
 * fails here too.
 */
#include "protocol/ovtypes/json_type.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/ovtypes/json_decoder.h"

namespace ovtypes {
namespace {

TEST(JSONTypeTest, MarshalJSON) {
  const struct {
    Type type;
    std::string want;
  } cases[] = {
      {StringType(), R"("string")"},
      {NumberType(), R"("number")"},
      {BoolType(), R"("bool")"},
      {DynamicPseudoType(), R"("dynamic")"},
      {List(StringType()), R"(["list","string"])"},
      {Set(NumberType()), R"(["set","number"])"},
      {Map(List(BoolType())), R"(["map",["list","bool"]])"},
      {Tuple({}), R"(["tuple",[]])"},
      {Tuple({StringType(), DynamicPseudoType()}), R"(["tuple",["string","dynamic"]])"},
      {Object({}), R"(["object",{}])"},
      {Object({{"b", BoolType()}, {"a", NumberType()}}, {"b"}),
       R"(["object",{"a":"number","b":"bool"},["b"]])"},
      {Object({{"z", StringType()}, {"y", StringType()}}, {"z", "y"}),
       R"(["object",{"y":"string","z":"string"},["y","z"]])"},
      {Object({{"<&>\"\u2028", StringType()}, {std::string("\xff"), StringType()}}),
       R"(["object",{"\u003c\u0026\u003e\"\u2028":"string","\ufffd":"string"}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.type.MarshalJSON(), c.want);
    // Every written form reads back as an equal type.
    auto parsed = ParseJSONType(c.type.MarshalJSON());
    ASSERT_TRUE(parsed.ok()) << parsed.error().Message();
    if (c.want.find("\\ufffd") == std::string::npos) {
      EXPECT_TRUE(parsed->Equal(c.type)) << parsed->String();
    }
  }
}

TEST(JSONTypeTest, ParsesWithBlanksAndRepeats) {
  auto t = ParseJSONType(R"( [ "object" , { "a" : "string" , "a" : [ "list" , "number" ] } ] )");
  ASSERT_TRUE(t.ok()) << t.error().Message();
  // Of the two entries for a, the later one, the list, is kept.
  EXPECT_TRUE(t->Equal(Object({{"a", List(NumberType())}})));

  auto optional = ParseJSONType(R"(["object",{"a":"string","b":"bool"},["b","b"]])");
  ASSERT_TRUE(optional.ok());
  // A repeated optional name is accepted and collapses in the set.
  EXPECT_EQ(optional->OptionalAttributes(), (std::set<std::string>{"b"}));

  auto tuple = ParseJSONType(R"(["tuple",[["set","dynamic"],["map","string"]]])");
  ASSERT_TRUE(tuple.ok());
  EXPECT_EQ(tuple->String(),
            "ovtypes.Tuple[ovtypes.Set[ovtypes.DynamicPseudoType], "
            "ovtypes.Map[ovtypes.String]]");
}

TEST(JSONTypeTest, Errors) {
  // The cases run from valid JSON that is no type form to broken JSON. In ["list"] the closing
  // bracket stands where a comma is wanted, hence the message of JSONDecoder::PrepareForValue and
  // not one about types.
  const struct {
    std::string data;
    std::string want;
  } cases[] = {
      {"42", "invalid type description"},
      {"null", "invalid type description"},
      {"true", "invalid type description"},
      {R"("str")", R"(invalid primitive type name "str")"},
      {R"("String")", R"(invalid primitive type name "String")"},
      {R"({"list":"string"})", "invalid complex type description"},
      {R"([42,"string"])", "invalid complex type kind name"},
      {R"(["array","string"])", "invalid complex type kind name"},
      {R"(["list","string","extra"])", "unexpected extra data in type description"},
      {R"(["list","string",1])", "unexpected extra data in type description"},
      {R"(["map",["list","bool"],[]])", "unexpected extra data in type description"},
      {R"(["object",{},[],[]])", "unexpected extra data in type description"},
      {R"(["list"])", "expected comma after array element"},
      {R"(["list",42])", "invalid type description"},
      {R"(["list",null])", "invalid type description"},
      {R"(["tuple","string"])", "json: cannot unmarshal string into tuple element types"},
      {R"(["tuple",null])", "json: cannot unmarshal null into tuple element types"},
      {R"(["tuple",["strin"]])", R"(invalid primitive type name "strin")"},
      {R"(["object",["a"]])", "json: cannot unmarshal array into object attribute types"},
      {R"(["object",{"a":"nope"}])", R"(invalid primitive type name "nope")"},
      {R"(["object",{"a":"string"},"a"])",
       "json: cannot unmarshal string into optional attribute names"},
      {R"(["object",{"a":"string"},[1]])",
       "json: cannot unmarshal number into optional attribute name"},
      // Malformed JSON: the reader's own syntax errors.
      {"", "unexpected end of JSON input"},
      {R"("string" x)", "invalid character 'x' after top-level value"},
      {R"(["list","string"]])", "invalid character ']' after top-level value"},
      {R"(["list",)", "unexpected end of JSON input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    auto t = ParseJSONType(c.data);
    ASSERT_FALSE(t.ok()) << t->String();
    EXPECT_EQ(t.error().Message(), c.want);
  }
}

TEST(JSONTypeTest, NestingIsBounded) {
  std::string deep;
  // Each round opens one array, 256 in all, which is exactly the deepest form accepted.
  for (int i = 0; i < kMaxJSONNestingDepth; ++i) deep += R"(["list",)";
  deep += R"("string")";
  deep += std::string(kMaxJSONNestingDepth, ']');
  auto ok = ParseJSONType(deep);
  ASSERT_TRUE(ok.ok()) << ok.error().Message();

  // One more list makes 257 levels. The messages below spell out 256, so they must change along
  // with kMaxJSONNestingDepth.
  const std::string too_deep = R"(["list",)" + deep + "]";
  EXPECT_EQ(ParseJSONType(too_deep).error().Message(),
            "exceeded max depth of 256 nested arrays and objects");
  std::string huge;
  // None of these arrays is closed, yet the depth error is wanted and not the end-of-input one:
  // reading has to stop at the limit, long before the text ends.
  for (int i = 0; i < 100000; ++i) huge += R"(["set",)";
  EXPECT_EQ(ParseJSONType(huge).error().Message(),
            "exceeded max depth of 256 nested arrays and objects");
}

// A form of many types takes several times its bytes as records: the count
// is bounded, the form itself included.
TEST(JSONTypeTest, TypeCountIsBounded) {
  // Builds a form of elements + 1 types, as the tuple itself counts; tuple(2) is
  // ["tuple",["string","string"]].
  auto tuple = [](size_t elements) {
    std::string form = R"(["tuple",[)";
    for (size_t i = 0; i < elements; ++i) form += i ? R"(,"string")" : R"("string")";
    return form + "]]";
  };
  auto object = [](size_t attributes) {
    std::string form = R"(["object",{)";
    for (size_t i = 0; i < attributes; ++i) {
      form += (i ? R"(,"a)" : R"("a)") + std::to_string(i) + R"(":"bool")";
    }
    return form + "}]";
  };
  const std::string exceeded = "exceeded max of 65536 types in type description";
  // With the limit at 65536, a container of 65535 types just fits and one of 65536 does not. The
  // last case puts an object that fits alone inside a list, giving 1 + 1 + 65535 = 65537, so the
  // count must run over the whole form and not per container.
  const struct {
    std::string form;
    const char* error;  // empty: parses
  } cases[] = {
      {tuple(kMaxJSONTypeFormTypes - 1), ""},
      {tuple(kMaxJSONTypeFormTypes), exceeded.c_str()},
      {object(kMaxJSONTypeFormTypes - 1), ""},
      {object(kMaxJSONTypeFormTypes), exceeded.c_str()},
      {R"(["list",)" + object(kMaxJSONTypeFormTypes - 1) + "]", exceeded.c_str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form.substr(0, 30) + " of " + std::to_string(c.form.size()) + " bytes");
    zestor::Result<Type> t = ParseJSONType(c.form);
    if (*c.error == '\0') {
      EXPECT_TRUE(t.ok()) << t.error().Message();
    } else {
      ASSERT_FALSE(t.ok());
      EXPECT_EQ(t.error().Message(), c.error);
    }
  }
}

TEST(JSONTypeTest, RecordForm) {
  jsonType record;
  // An Error tests true when it holds an error, so false here means success.
  EXPECT_FALSE(record.UnmarshalJSON(R"(["list","bool"])"));
  EXPECT_TRUE(record.type.Equal(List(BoolType())));
  EXPECT_EQ(record.UnmarshalJSON("7").Message(), "invalid type description");
}

}  // namespace
}  // namespace ovtypes
