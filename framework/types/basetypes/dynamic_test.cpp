// DynamicType's mapping of wire types and DynamicValue's states.
#include <gtest/gtest.h>

#include "framework/types/basetypes/dynamic_type.h"
#include "framework/types/basetypes/list_value.h"
#include "framework/types/basetypes/number_value.h"
#include "framework/types/basetypes/object_value.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/string_value.h"
#include "framework/types/basetypes/test_values.h"
#include "framework/types/basetypes/tuple_value.h"
#include "protocol/ovtypes/msgpack_value_reader.h"

namespace basetypes {
namespace {

using testing::WireList;
using testing::WireNull;
using testing::WireNumber;
using testing::WireString;
using testing::WireUnknown;

// One default-constructed context serves every conversion here; none of the tests depends on its
// contents.
const zestor::Context kCtx;

// Converts a wire value through DynamicType and unwraps the result. gtest's ASSERT macros need a
// function returning void, so a failed conversion is recorded with ADD_FAILURE and the null value
// is returned; the calling test then carries on with that null.
DynamicValue FromWire(const ovtypes::Value& wire) {
  zestor::Result<attr::AnyValue> got = DynamicType().ValueFromOrvane(kCtx, wire);
  if (!got.ok()) ADD_FAILURE() << got.error().Message();
  if (!got.ok()) return DynamicValue();
  return *got->As<DynamicValue>();
}

// A null or unknown of a concrete wire type becomes a known DynamicValue around a null or unknown
// inner value. A null or unknown of the pseudo-type makes the DynamicValue itself null or unknown
// and leaves nothing inside, so IsNull and IsUnderlyingValueNull are never both true.
TEST(DynamicTest, States) {
  DynamicValue null_string = FromWire(WireNull(ovtypes::StringType()));
  EXPECT_FALSE(null_string.IsNull());
  EXPECT_FALSE(null_string.IsUnknown());
  EXPECT_TRUE(null_string.IsUnderlyingValueNull());
  EXPECT_FALSE(null_string.IsUnderlyingValueUnknown());
  // The wire type outlives the null: the held value is a StringValue, not an untyped null.
  ASSERT_NE(null_string.UnderlyingValue().As<StringValue>(), nullptr);
  EXPECT_EQ(null_string.String(), "<null>");

  DynamicValue unknown_number = FromWire(WireUnknown(ovtypes::NumberType()));
  EXPECT_FALSE(unknown_number.IsUnknown());
  EXPECT_TRUE(unknown_number.IsUnderlyingValueUnknown());

  DynamicValue null_dynamic = FromWire(WireNull(ovtypes::DynamicPseudoType()));
  EXPECT_TRUE(null_dynamic.IsNull());
  EXPECT_FALSE(null_dynamic.IsUnderlyingValueNull());

  DynamicValue unknown_dynamic = FromWire(WireUnknown(ovtypes::DynamicPseudoType()));
  EXPECT_TRUE(unknown_dynamic.IsUnknown());
  EXPECT_EQ(unknown_dynamic.String(), "<unknown>");

  // A default-constructed wire value converts to the null DynamicValue rather than to an error.
  DynamicValue no_type = FromWire(ovtypes::Value());
  EXPECT_TRUE(no_type.IsNull());
}

TEST(DynamicTest, MapsWireTypes) {
  struct Case {
    ovtypes::Value wire;
    const char* underlying_type;
    const char* text;
  };
  // The empty map and set show that element types come from the wire type, as there is no element
  // to inspect. The object type lists b before a, yet both expected texts have a first, so
  // attributes render in name order. In the last row the list's element type stays dynamic while
  // its one element is a string, and the text shows only the string.
  const Case cases[] = {
      {WireString("x"), "basetypes.StringType", "\"x\""},
      {WireNumber("5"), "basetypes.NumberType", "5"},
      {ovtypes::NewValue(ovtypes::BoolType(), true), "basetypes.BoolType", "true"},
      {WireList(ovtypes::NumberType(), {WireNumber("1"), WireNumber("2")}),
       "types.ListType[basetypes.NumberType]", "[1,2]"},
      {ovtypes::NewValue(ovtypes::Map(ovtypes::List(ovtypes::StringType())),
                         std::map<std::string, ovtypes::Value>{}),
       "types.MapType[types.ListType[basetypes.StringType]]", "{}"},
      {ovtypes::NewValue(ovtypes::Set(ovtypes::BoolType()), std::vector<ovtypes::Value>{}),
       "types.SetType[basetypes.BoolType]", "[]"},
      {ovtypes::NewValue(
           ovtypes::Object({{"b", ovtypes::NumberType()}, {"a", ovtypes::StringType()}}),
           std::map<std::string, ovtypes::Value>{{"a", WireString("s")}, {"b", WireNumber("1")}}),
       "types.ObjectType[\"a\":basetypes.StringType, \"b\":basetypes.NumberType]",
       "{\"a\":\"s\",\"b\":1}"},
      {ovtypes::NewValue(ovtypes::Tuple({ovtypes::StringType(), ovtypes::NumberType()}),
                         std::vector<ovtypes::Value>{WireString("s"), WireNumber("1")}),
       "types.TupleType[basetypes.StringType, basetypes.NumberType]", "[\"s\",1]"},
      {WireList(ovtypes::DynamicPseudoType(), {WireString("s")}),
       "types.ListType[basetypes.DynamicType]", "[\"s\"]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.underlying_type);
    DynamicValue value = FromWire(c.wire);
    // ASSERT, because the next line dereferences the held value; a failure here ends the test and
    // skips the remaining rows.
    ASSERT_TRUE(value.UnderlyingValue());
    EXPECT_EQ(value.UnderlyingValue()->Type(kCtx)->String(), c.underlying_type);
    EXPECT_EQ(value.String(), c.text);
    // The wrapper reports DynamicType whatever it holds; the concrete type is visible only through
    // the underlying value.
    EXPECT_TRUE(value.Type(kCtx)->Equal(DynamicType()));
    zestor::Result<ovtypes::Value> back = value.ToOrvaneValue(kCtx);
    ASSERT_TRUE(back.ok()) << back.error().Message();
    // ToOrvaneValue gives the underlying value's wire value, so the round trip must end at the
    // input and not at a wrapped form of it.
    EXPECT_TRUE(back->Equal(c.wire)) << back->String();
  }
}

// A known value needs a concrete wire type from which to choose its framework type. Unlike null
// and unknown, a known value of the pseudo-type therefore fails to convert.
TEST(DynamicTest, Errors) {
  // A known value whose type is only DynamicPseudoType says nothing about
  // what it is.
  zestor::Result<attr::AnyValue> ambiguous =
      DynamicType().ValueFromOrvane(kCtx, ovtypes::NewValue(ovtypes::DynamicPseudoType(), "x"));
  ASSERT_FALSE(ambiguous.ok());
  EXPECT_EQ(ambiguous.error().Message(),
            "ambiguous known value for `ovtypes.DynamicPseudoType` detected");

  // An element of a dynamic list whose own type is the pseudo-type.
  ovtypes::Value nested = WireList(ovtypes::DynamicPseudoType(),
                                   {ovtypes::NewValue(ovtypes::DynamicPseudoType(), "x")});
  // The element's error comes out of the list conversion with its message unchanged, with no
  // element position added.
  EXPECT_EQ(DynamicType().ValueFromOrvane(kCtx, nested).error().Message(),
            "ambiguous known value for `ovtypes.DynamicPseudoType` detected");

  zestor::Result<ovtypes::Value> unset = NewDynamicValue(attr::AnyValue()).ToOrvaneValue(kCtx);
  ASSERT_TRUE(unset.ok());  // no value: the null Dynamic value
  EXPECT_TRUE(unset->IsNull());
}

// Null and unknown hold no value that could supply a type, so they go out as DynamicPseudoType. A
// known wrapper around a null string goes out as a null of type string, which keeps the two kinds
// of null apart on the wire.
TEST(DynamicTest, ToOrvaneValueOfStates) {
  zestor::Result<ovtypes::Value> null = NewDynamicNull().ToOrvaneValue(kCtx);
  ASSERT_TRUE(null.ok());
  EXPECT_TRUE(null->IsNull());
  EXPECT_TRUE(null->Type().Equal(ovtypes::DynamicPseudoType()));
  zestor::Result<ovtypes::Value> unknown = NewDynamicUnknown().ToOrvaneValue(kCtx);
  ASSERT_TRUE(unknown.ok());
  EXPECT_FALSE(unknown->IsKnown());
  EXPECT_TRUE(unknown->Type().Equal(ovtypes::DynamicPseudoType()));
  zestor::Result<ovtypes::Value> inner = NewDynamicValue(NewStringNull()).ToOrvaneValue(kCtx);
  ASSERT_TRUE(inner.ok());
  EXPECT_TRUE(inner->Equal(WireNull(ovtypes::StringType())));
}

TEST(DynamicTest, Equal) {
  EXPECT_TRUE(NewDynamicValue(NewStringValue("a")).Equal(NewDynamicValue(NewStringValue("a"))));
  EXPECT_FALSE(NewDynamicValue(NewStringValue("a")).Equal(NewDynamicValue(NewStringValue("b"))));
  EXPECT_FALSE(NewDynamicValue(NewStringValue("a")).Equal(NewStringValue("a")));
  EXPECT_TRUE(NewDynamicNull().Equal(DynamicValue()));
  // The states differ, null against known, although the second wraps a null.
  EXPECT_FALSE(NewDynamicNull().Equal(NewDynamicValue(NewStringNull())));
  EXPECT_TRUE(NewDynamicUnknown().Equal(NewDynamicUnknown()));
}

// A dynamic wrapper as the host writes it: an array of two, the type form as
// binary, then the item.
std::string Wrapped(const std::string& type_form, const std::string& item) {
  // The second byte announces binary data with a one-byte length, so type_form may have at most
  // 255 bytes. For the form "string", quotes included, the length is 8 and the output starts 92 c4
  // 08.
  std::string out = "\x92\xc4";
  out += static_cast<char>(type_form.size());
  return out.append(type_form).append(item);
}

TEST(DynamicTest, HostValuesWithNestedDynamicParts) {
  using namespace std::string_literals;
  // Collections whose element or attribute types stay DynamicPseudoType hold
  // values of concrete types; converting them must build the framework value
  // (never reach a stopping constructor) and convert back unchanged.
  const std::string text_x = Wrapped(R"("string")", "\xa1x");
  const std::string number_1 = Wrapped(R"("number")", "\x01");
  const std::string bool_true = Wrapped(R"("bool")", "\xc3");
  // Some literals are split before the letter a because a hex escape takes in every hex digit that
  // follows: \xa1a would be read as one oversized escape. The k in the first input is no hex digit
  // and needs no split. The s suffix makes a std::string, so that + joins text instead of adding
  // pointers.
  const std::string inputs[] = {
      Wrapped(R"(["map","dynamic"])", "\x81\xa1k"s + text_x),
      Wrapped(R"(["object",{"a":"dynamic"}])",
              "\x81\xa1"
              "a"s +
                  bool_true),
      Wrapped(R"(["tuple",["dynamic","number"]])", "\x92"s + text_x + "\x05"),
      // The objects' dynamic attributes differ in type; the list keeps one
      // object type.
      Wrapped(R"(["list",["object",{"a":"dynamic"}]])",
              "\x92\x81\xa1"
              "a"s +
                  bool_true +
                  "\x81\xa1"
                  "a" +
                  number_1),
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    // Decoding against DynamicPseudoType makes the reader take the concrete type from the outer
    // wrapper.
    zestor::Result<ovtypes::Value> wire =
        ovtypes::ValueFromMsgPack(input, ovtypes::DynamicPseudoType());
    ASSERT_TRUE(wire.ok()) << wire.error().Message();
    DynamicValue value = FromWire(*wire);
    ASSERT_TRUE(value.UnderlyingValue());
    zestor::Result<ovtypes::Value> back = value.ToOrvaneValue(kCtx);
    ASSERT_TRUE(back.ok()) << back.error().Message();
    EXPECT_TRUE(back->Equal(*wire)) << back->String() << " vs " << wire->String();
  }
}

TEST(DynamicTest, DeepNestingAtTheDecoderLimit) {
  // The decoders refuse values nested deeper than 256; such a value converts,
  // renders and converts back.
  ovtypes::Value wire = WireString("x");
  // Each turn uses the type built so far as the new element type, so type and value both end up as
  // 256 lists around one string.
  for (int depth = 0; depth < 256; ++depth) wire = WireList(wire.Type(), {wire});
  DynamicValue value = FromWire(wire);
  // The quoted x takes 3 characters and each list adds two brackets, 515 in all; single-element
  // lists have no commas.
  EXPECT_EQ(value.String().size(), 3 + 2 * 256u);
  zestor::Result<ovtypes::Value> back = value.ToOrvaneValue(kCtx);
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(back->Equal(wire));
}

}  // namespace
}  // namespace basetypes
