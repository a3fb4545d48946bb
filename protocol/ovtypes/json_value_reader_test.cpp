/*
 * Runs jsonUnmarshal on short texts and compares the resulting value, or the exact error message
 * with its path. Tables cover the conversions between primitives and the faults of each composite
 * kind, and separate tests cover starting paths, types without parameters and the three limits.
 * The limit tests pair an input that just fits with one a single step larger, except for general
 * nesting, where the refused chain is far over the bound.
 */
#include "protocol/ovtypes/json_value_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/ovtypes/json_decoder.h"
#include "protocol/ovtypes/payload.h"

namespace ovtypes {
namespace {

// Starts at the empty path with the default limits, so messages begin with the first step inside
// the value, or with no step at all for a fault at the top.
zestor::Result<Value> Read(const std::string& json, const Type& type, ValueFromJSONOpts opts = {}) {
  return jsonUnmarshal(json, type, AttributePath(), opts);
}

// Lets table rows be written from number text. A text that does not parse is recorded as a failure
// and replaced by a default number, so building the table goes on.
Number Parsed(const char* text) {
  auto n = Number::Parse(text);
  EXPECT_TRUE(n.ok()) << text;
  return n.ok() ? *n : Number();
}

// The rows cross token kinds with expected types: bools and numbers sent for strings, strings sent
// for numbers and bools, and null for several types. The last row has blanks before the value and
// stray text after it, which must not disturb the result.
TEST(JSONValueReaderTest, Primitives) {
  const struct {
    std::string json;
    Type type;
    Value want;
  } cases[] = {
      {R"("hi")", StringType(), NewValue(StringType(), "hi")},
      {"true", StringType(), NewValue(StringType(), "true")},
      {"false", StringType(), NewValue(StringType(), "false")},
      {"1.50e3", StringType(), NewValue(StringType(), "1.50e3")},
      {"null", StringType(), NewValue(StringType(), nullptr)},
      {"12345678901234567890123456789", NumberType(),
       NewValue(NumberType(), Parsed("12345678901234567890123456789"))},
      {"0.1", NumberType(), NewValue(NumberType(), Parsed("0.1"))},
      {R"("1e400")", NumberType(), NewValue(NumberType(), Parsed("1e400"))},
      {R"("-Inf")", NumberType(), NewValue(NumberType(), Number::Infinity(true))},
      {"null", NumberType(), NewValue(NumberType(), nullptr)},
      {"true", BoolType(), NewValue(BoolType(), true)},
      {"1", BoolType(), NewValue(BoolType(), true)},
      {"0", BoolType(), NewValue(BoolType(), false)},
      {R"("1")", BoolType(), NewValue(BoolType(), true)},
      {R"("0")", BoolType(), NewValue(BoolType(), false)},
      {R"("true")", BoolType(), NewValue(BoolType(), true)},
      {R"("false")", BoolType(), NewValue(BoolType(), false)},
      {"null", DynamicPseudoType(), NewValue(DynamicPseudoType(), nullptr)},
      {R"(  "x"  trailing)", StringType(), NewValue(StringType(), "x")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json + " as " + c.type.String());
    auto v = Read(c.json, c.type);
    // Stops at the first row that fails to decode, because the next check needs the value.
    ASSERT_TRUE(v.ok()) << v.error().Message();
    EXPECT_TRUE(v->Equal(c.want)) << v->String();
  }
  // Numbers are read from their text at 512 bits, never through a double.
  auto n = Read("0.1", NumberType());
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(n->NumberPayload()->Precision(), 512u);
  // The double nearest to 0.1 differs from the 512-bit reading of the same text, so equality here
  // would mean that precision had been lost on the way.
  EXPECT_NE(n->NumberPayload()->Compare(Number::FromDouble(0.1)), 0);
}

TEST(JSONValueReaderTest, Composites) {
  // The null in the middle stays in the list as a null number; it is neither dropped nor read as
  // zero.
  auto list = Read(R"([1, null, 3])", List(NumberType()));
  ASSERT_TRUE(list.ok()) << list.error().Message();
  EXPECT_EQ(list->String(),
            "ovtypes.List[ovtypes.Number]<ovtypes.Number<\"1\">, "
            "ovtypes.Number<null>, ovtypes.Number<\"3\">>");

  // Three entries for two distinct strings: decoding a set does not remove repeats.
  auto set = Read(R"(["b","a","b"])", Set(StringType()));
  ASSERT_TRUE(set.ok());
  EXPECT_EQ(set->ListPayload()->size(), 3u);

  // Mixes the accepted forms of a bool inside one map. `k` is given twice, first as `1` and then
  // as "0", and the later one decides, so it ends up false.
  auto map = Read(R"({"k":1,"j":true,"k":"0"})", Map(BoolType()));
  ASSERT_TRUE(map.ok()) << map.error().Message();
  EXPECT_TRUE(map->Equal(
      NewValue(Map(BoolType()), std::map<std::string, Value>{{"j", NewValue(BoolType(), true)},
                                                             {"k", NewValue(BoolType(), false)}})));

  auto tuple = Read(R"(["x", 2])", Tuple({StringType(), NumberType()}));
  ASSERT_TRUE(tuple.ok());

  // Unmentioned attributes are null; optional marks are dropped from the type.
  const Type type = Object({{"a", StringType()}, {"b", NumberType()}}, {"b"});
  auto object = Read(R"({"a":"x"})", type);
  ASSERT_TRUE(object.ok()) << object.error().Message();
  EXPECT_TRUE(object->Type().Equal(Object({{"a", StringType()}, {"b", NumberType()}})));
  EXPECT_TRUE(object->ApplyOrvane5AttributePathStep(AttributeName("b"))->IsNull());

  // The extra attribute holds nested data, which has to be passed over as a whole for the closing
  // brace to be found.
  auto ignored = Read(R"({"a":"x","extra":{"deep":[1,2]}})", Object({{"a", StringType()}}),
                      ValueFromJSONOpts{.IgnoreUndefinedAttributes = true});
  ASSERT_TRUE(ignored.ok()) << ignored.error().Message();

  // Dynamic: type and value in either order.
  for (const char* json : {R"({"type":["list","number"],"value":[1,2]})",
                           R"({"value":[1,2],"type":["list","number"]})"}) {
    // Both orders must give the same type. The result is the list itself, typed as a list of
    // number, not something wrapped in a dynamic type.
    auto v = Read(json, DynamicPseudoType());
    ASSERT_TRUE(v.ok()) << v.error().Message();
    EXPECT_TRUE(v->Type().Equal(List(NumberType())));
  }
  // With no element to take a type from, the list keeps its dynamic element type.
  auto empty_dynamic_list = Read("[]", List(DynamicPseudoType()));
  ASSERT_TRUE(empty_dynamic_list.ok());
  EXPECT_TRUE(empty_dynamic_list->Type().Equal(List(DynamicPseudoType())));
  // Here the single element is a bool, so the list's type narrows from dynamic to bool.
  auto dynamic_list = Read(R"([{"type":"bool","value":true}])", List(DynamicPseudoType()));
  ASSERT_TRUE(dynamic_list.ok()) << dynamic_list.error().Message();
  EXPECT_TRUE(dynamic_list->Type().Equal(List(BoolType())));
}

// Several rows hold two faults, or one fault that could be reported in two ways, to fix which
// message comes out. For example, `[["a", x]]` must report the syntax and not the string, and
// `{"a":"x","z":}` the unknown attribute and not the missing value.
TEST(JSONValueReaderTest, Errors) {
  // Shared by the rows that need an object with known attributes; `z` is the name it lacks.
  const Type ab = Object({{"a", StringType()}, {"b", StringType()}});
  const struct {
    std::string json;
    Type type;
    std::string want;
  } cases[] = {
      {"", StringType(), "error reading token: unexpected end of JSON input"},
      {"[", StringType(), "unsupported type json.Delim sent as ovtypes.String"},
      {"{}", NumberType(), "unsupported type json.Delim sent as ovtypes.Number"},
      {"true", NumberType(), "unsupported type bool sent as ovtypes.Number"},
      {R"("abc")", NumberType(), "error parsing number: "},
      {R"("True")", BoolType(), R"(to convert from string, use lowercase "true")"},
      {R"("FALSE")", BoolType(), R"(to convert from string, use lowercase "false")"},
      {R"("yes")", BoolType(), "unsupported type string sent as ovtypes.Bool"},
      {"2", BoolType(), "unsupported type json.Number sent as ovtypes.Bool"},
      {"1.0", BoolType(), "unsupported type json.Number sent as ovtypes.Bool"},
      {R"("x")", List(StringType()), R"(invalid JSON, expected '[', got "x")"},
      {"{}", Set(StringType()), "invalid JSON, expected '[', got '{'"},
      {"[]", Map(StringType()), "invalid JSON, expected '{', got '['"},
      {"true", ab, "invalid JSON, expected '{', got true"},
      {"7", DynamicPseudoType(), R"(invalid JSON, expected '{', got "7")"},
      {R"(["a",1])", List(BoolType()),
       "ElementKeyInt(0): unsupported type string sent as ovtypes.Bool"},
      {R"([true, x])", List(BoolType()),
       "ElementKeyInt(1): error decoding value: invalid character 'x' looking for beginning of "
       "value"},
      // A syntax fault inside an element is found before the element is decoded.
      {R"([["a", x]])", List(List(NumberType())),
       "ElementKeyInt(0): error decoding value: invalid character 'x' looking for beginning of "
       "value"},
      {R"([1,])", List(NumberType()),
       "ElementKeyInt(1): error decoding value: invalid character ']' looking for beginning of "
       "value"},
      {R"([1 2])", List(NumberType()),
       "ElementKeyInt(1): error decoding value: expected comma after array element"},
      {R"([1)", List(NumberType()), "error reading token: unexpected end of JSON input"},
      {R"(["x"])", Set(BoolType()),
       "ElementKeyValue(ovtypes.Bool<unknown>): unsupported type string sent as ovtypes.Bool"},
      {R"([{"type":"string","value":"a"},{"type":"number","value":1}])", List(DynamicPseudoType()),
       "invalid elements for list: elements do not all have the same types"},
      {R"([{"type":"string","value":"a"},{"type":"number","value":1}])", Set(DynamicPseudoType()),
       "invalid elements for list: elements do not all have the same types"},
      {R"({"k":"x"})", Map(NumberType()), R"(ElementKeyString("k"): error parsing number: )"},
      {R"({"k":})", Map(NumberType()),
       R"(ElementKeyString("k"): error decoding value: invalid character '}' looking for beginning of value)"},
      {R"({"k" 1})", Map(NumberType()),
       R"(ElementKeyString("k"): error decoding value: expected colon after object key)"},
      {R"({1:2})", Map(NumberType()),
       "ElementKeyValue(ovtypes.Number<unknown>): error reading token: invalid character '1' "
       "looking for beginning of object key string"},
      {R"([1,2])", Tuple({NumberType()}), "too many tuple elements (only have types for 1)"},
      {R"([1])", Tuple({NumberType(), NumberType()}),
       "not enough tuple elements (only have 1, have types for 2)"},
      {R"({"a":"x","z":1})", ab, R"(AttributeName("z"): unsupported attribute "z")"},
      {R"({"a":[1]})", ab,
       R"(AttributeName("a"): unsupported type json.Delim sent as ovtypes.String)"},
      {R"({,})", ab,
       "error reading object attribute key token: invalid character ',' looking for beginning "
       "of object key string"},
      {R"({"a":"x","z":})", Object({{"a", StringType()}}),
       R"(AttributeName("z"): unsupported attribute "z")"},
      {R"({"value":1})", DynamicPseudoType(), "missing type in dynamically-typed value"},
      {R"({"type":"number"})", DynamicPseudoType(), "missing value in dynamically-typed value"},
      {R"({"type":"number","value":1,"other":2})", DynamicPseudoType(),
       R"(invalid key "other" in dynamically-typed value)"},
      {R"({"type":"numbr","value":1})", DynamicPseudoType(),
       R"(error decoding type information: invalid primitive type name "numbr")"},
      {R"({"type":"number","value":})", DynamicPseudoType(),
       "error decoding value: invalid character '}' looking for beginning of value"},
      {R"({"type":"number","value":"x"})", DynamicPseudoType(), "error parsing number: "},
      // A later key wins over the type given first.
      {R"({"type":"number","value":"x","type":"bool"})", DynamicPseudoType(),
       "unsupported type string sent as ovtypes.Bool"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json + " as " + c.type.String());
    auto v = Read(c.json, c.type);
    ASSERT_FALSE(v.ok()) << v->String();
    const std::string got = v.error().Message();
    // Compares only as much of the message as the row gives. A `want` that ends in a space is a
    // prefix, used where the rest is the number parser's own wording.
    EXPECT_EQ(got.substr(0, c.want.size()), c.want);
    // The other rows must match to the end, so text added after the expected message is noticed as
    // well.
    if (c.want.back() != ' ') {
      EXPECT_EQ(got, c.want);
    }
  }
  // IgnoreUndefinedAttributes still needs a well-formed value.
  auto bad = Read(R"({"a":"x","z":})", Object({{"a", StringType()}}),
                  ValueFromJSONOpts{.IgnoreUndefinedAttributes = true});
  // Without the option the same text is refused for the attribute's name. With it the name passes,
  // and the missing value is what remains to report.
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(
      bad.error().Message(),
      R"(AttributeName("z"): error decoding value: invalid character '}' looking for beginning of value)");
}

// The steps found while decoding are appended to the caller's path. The first list element is
// valid, so the index in the message is 1.
TEST(JSONValueReaderTest, ErrorsStartAtTheGivenPath) {
  auto v = jsonUnmarshal(R"({"a":[true,"x"]})", Object({{"a", List(BoolType())}}),
                         AttributePath().WithAttributeName("root"), ValueFromJSONOpts{});
  ASSERT_FALSE(v.ok());
  EXPECT_EQ(
      v.error().Message(),
      R"(AttributeName("root").AttributeName("a").ElementKeyInt(1): unsupported type string sent as ovtypes.Bool)");
}

// Each inner list decodes on its own, one to a list of string and the other to a list of number.
// The conflict shows only when the list holding both is built, so the error stands at that list's
// path, the map key, and not at an element.
TEST(JSONValueReaderTest, ImpossibleConstructionsAreErrors) {
  auto v = Read(R"({"k":[[{"type":"string","value":"x"}],[{"type":"number","value":1}]]})",
                Map(List(List(DynamicPseudoType()))));
  ASSERT_FALSE(v.ok());
  EXPECT_EQ(v.error().Message(),
            "ElementKeyString(\"k\"): lists must only contain one type of element, saw "
            "ovtypes.List[ovtypes.String] and ovtypes.List[ovtypes.Number]");
}

// These types have a kind but no element type, or no kind at all. They are refused whatever the
// text holds: `[null]` fails although null needs no element type to be read, and a bare null fails
// against the absent type although it is valid for real ones.
TEST(JSONValueReaderTest, KindPatternsAreRefused) {
  EXPECT_EQ(Read("[null]", ListKind()).error().Message(), "unknown type ovtypes.List");
  EXPECT_EQ(Read("null", Type()).error().Message(), "unknown type invalid type");
  EXPECT_EQ(Read(R"(["x"])", SetKind()).error().Message(), "unknown type ovtypes.Set");
  EXPECT_EQ(Read(R"({"k":1})", MapKind()).error().Message(), "unknown type ovtypes.Map");
}

// A small text must not grow into a huge value: one decoding builds at most
// `max_values` values, the null attributes an object leaves out included.
TEST(JSONValueReaderTest, DecodedValuesAreBounded) {
  // A limit of 4 keeps the sums small. Three strings in a list make 1 + 3 = 4 and pass. `{}`
  // against three attributes also makes 4, and a list around it makes 5. A dynamic value counts
  // besides what it holds, so there the list's third string is the fifth value.
  const DecodeLimits limits{4};
  const Type abc = Object({{"a", StringType()}, {"b", StringType()}, {"c", StringType()}});
  struct Case {
    const char* json;
    Type type;
    const char* error;  // empty: decodes
  };
  const Case cases[] = {
      {R"(["", "", ""])", List(StringType()), ""},
      {R"(["", "", "", ""])", List(StringType()),
       "ElementKeyInt(3): exceeded max of 4 decoded values"},
      {R"({"a": null, "b": null, "c": null})", Map(BoolType()), ""},
      {R"({"a": null, "b": null, "c": null, "d": null})", Map(BoolType()),
       "ElementKeyString(\"d\"): exceeded max of 4 decoded values"},
      {"{}", abc, ""},
      {"[{}]", List(abc), "ElementKeyInt(0): exceeded max of 4 decoded values"},
      {R"({"type": ["list", "string"], "value": ["", "", ""]})", DynamicPseudoType(),
       "ElementKeyInt(2): exceeded max of 4 decoded values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    zestor::Result<Value> v = jsonUnmarshal(c.json, c.type, AttributePath(), {}, limits);
    // An empty text marks a row that must decode; the others must fail with exactly the given
    // message.
    if (*c.error == '\0') {
      EXPECT_TRUE(v.ok()) << v.error().Message();
    } else {
      ASSERT_FALSE(v.ok());
      EXPECT_EQ(v.error().Message(), c.error);
    }
  }
}

TEST(JSONValueReaderTest, NestingIsBounded) {
  // Wraps the number in as many list types as the text has brackets. The number sits one level
  // below the deepest list but opens nothing itself, so the pair is just within the bound.
  Type type = NumberType();
  for (int i = 0; i < kMaxJSONNestingDepth; ++i) type = List(type);
  const std::string ok =
      std::string(kMaxJSONNestingDepth, '[') + "1" + std::string(kMaxJSONNestingDepth, ']');
  auto fine = Read(ok, type);
  ASSERT_TRUE(fine.ok()) << fine.error().Message();

  // Dynamic values re-root every level; the depth still counts them all.
  std::string chain;
  // Three hundred dynamic values are beyond both the nesting bound and the much lower bound on
  // dynamic levels. The check looks for words that both messages share, so it does not depend on
  // which bound is met first.
  for (int i = 0; i < 300; ++i) chain += R"({"type":"dynamic","value":)";
  chain += "null" + std::string(300, '}');
  auto deep = Read(chain, DynamicPseudoType());
  ASSERT_FALSE(deep.ok());
  EXPECT_NE(deep.error().Message().find("exceeded max depth"), std::string::npos);
}

// Each dynamic level reads its value's text again, so a chain of them as deep
// as the nesting bound would read a large innermost value hundreds of times.
TEST(JSONValueReaderTest, DynamicNestingIsBounded) {
  // `levels` dynamic values of type `type_form` around `inner`, each holding
  // the next one directly (`open`, `close` empty) or as a list element.
  const auto wrapped = [](int levels, const char* type_form, const char* open, const char* close) {
    // The innermost value is dynamic too, so the text holds `levels` + 1 of them. One level with
    // nothing between gives `{"type":"dynamic","value":{"type":"string","value":"x"}}`.
    std::string text;
    for (int i = 0; i < levels; ++i)
      text.append(R"({"type":)").append(type_form).append(R"(,"value":)").append(open);
    text.append(R"({"type":"string","value":"x"})");
    for (int i = 0; i < levels; ++i) text.append(close).append("}");
    return text;
  };
  // Seven wrappers and the innermost value make eight dynamic values, the longest chain that
  // decodes.
  auto fine =
      Read(wrapped(kMaxJSONDynamicNesting - 1, R"("dynamic")", "", ""), DynamicPseudoType());
  ASSERT_TRUE(fine.ok()) << fine.error().Message();
  // All eight layers are gone from the result, which equals a plain string.
  EXPECT_TRUE(fine->Equal(NewValue(StringType(), "x")));

  // One wrapper more makes nine, and the innermost is refused because eight enclose it.
  auto deep = Read(wrapped(kMaxJSONDynamicNesting, R"("dynamic")", "", ""), DynamicPseudoType());
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().Message(), "exceeded max depth of 8 nested dynamically-typed values");

  // Levels count through the collections between them, and the error names
  // the spot.
  auto through_lists =
      Read(wrapped(kMaxJSONDynamicNesting, R"(["list","dynamic"])", "[", "]"), DynamicPseudoType());
  // Each list adds an index to the path, while the dynamic values add no step of their own. The
  // eight indexes in the message therefore lead to the ninth dynamic value, the one refused.
  ASSERT_FALSE(through_lists.ok());
  EXPECT_EQ(through_lists.error().Message(),
            "ElementKeyInt(0).ElementKeyInt(0).ElementKeyInt(0).ElementKeyInt(0)."
            "ElementKeyInt(0).ElementKeyInt(0).ElementKeyInt(0).ElementKeyInt(0): "
            "exceeded max depth of 8 nested dynamically-typed values");
}

}  // namespace
}  // namespace ovtypes
