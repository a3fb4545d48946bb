// Object and Tuple values and types.
#include <gtest/gtest.h>

#include "framework/types/basetypes/bool_type.h"
#include "framework/types/basetypes/int64_type.h"
#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/number_type.h"
#include "framework/types/basetypes/object_type.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/test_values.h"
#include "framework/types/basetypes/tuple_type.h"

namespace basetypes {
namespace {

using testing::WireNull;
using testing::WireNumber;
using testing::WireString;
using testing::WireUnknown;

const zestor::Context kCtx;

// The name comes before the age here but after it in the expected texts below: rendering follows
// the sorted names, not the order given.
ObjectType PersonType() { return ObjectType({{"name", StringType()}, {"age", Int64Type()}}); }

ObjectValue Person(std::string name, int64_t age) {
  return NewObjectValueMust(PersonType().AttrTypes(), {{"name", NewStringValue(std::move(name))},
                                                       {"age", NewInt64Value(age)}});
}

TEST(ObjectTest, TypeContract) {
  EXPECT_EQ(PersonType().String(),
            "types.ObjectType[\"age\":basetypes.Int64Type, \"name\":basetypes.StringType]");
  // Int64 has no wire type of its own and becomes Number. The framework types must still tell
  // Int64 and Number apart, which the Equal checks below cover.
  EXPECT_TRUE(PersonType().OrvaneType(kCtx).Equal(
      ovtypes::Object({{"name", ovtypes::StringType()}, {"age", ovtypes::NumberType()}})));
  EXPECT_TRUE(PersonType().Equal(PersonType()));
  // Each of these three differs from PersonType in one way: a missing attribute, another type
  // under the same name, and another name with the same type.
  EXPECT_FALSE(PersonType().Equal(ObjectType({{"name", StringType()}})));
  EXPECT_FALSE(PersonType().Equal(ObjectType({{"name", StringType()}, {"age", NumberType()}})));
  EXPECT_FALSE(PersonType().Equal(ObjectType({{"name", StringType()}, {"years", Int64Type()}})));
  EXPECT_TRUE(ObjectType().Equal(ObjectType()));

  zestor::Result<attr::AnyType> step =
      PersonType().ApplyOrvane5AttributePathStep(ovtypes::AttributeName("age"));
  ASSERT_TRUE(step.ok());
  EXPECT_TRUE((*step)->Equal(Int64Type()));
  step = PersonType().ApplyOrvane5AttributePathStep(ovtypes::AttributeName("nope"));
  ASSERT_FALSE(step.ok());
  EXPECT_EQ(step.error().Message(), "undefined attribute name nope in ObjectType");
  // The key text matches an attribute, yet the step is refused: the kind of step decides, not its
  // text.
  step = PersonType().ApplyOrvane5AttributePathStep(ovtypes::ElementKeyString("age"));
  ASSERT_FALSE(step.ok());
  EXPECT_EQ(step.error().Message(), "cannot apply step ovtypes.ElementKeyString to ObjectType");
}

TEST(ObjectTest, ValueRenderingAndEqual) {
  // The attribute b is listed first but expected last, and the other one has a quote in both its
  // name and its value, so one text shows the order and both ways of treating quotes.
  ObjectValue escaped =
      NewObjectValueMust({{"b", StringType()}, {"a\"q", StringType()}},
                         {{"b", NewStringValue("x")}, {"a\"q", NewStringValue("y\"")}});
  // Names unescaped, values in their own rendering.
  EXPECT_EQ(escaped.String(), "{\"a\"q\":\"y\\\"\",\"b\":\"x\"}");
  EXPECT_TRUE(Person("ann", 3).Equal(Person("ann", 3)));
  EXPECT_FALSE(Person("ann", 3).Equal(Person("ann", 4)));
  // Null and unknown objects are compared by state alone, so different attribute types do not make
  // them unequal. Tuples behave otherwise; see ValuesAndConversion below.
  EXPECT_TRUE(NewObjectNull(PersonType().AttrTypes()).Equal(NewObjectNull({})));
  EXPECT_TRUE(NewObjectUnknown({}).Equal(NewObjectUnknown({{"x", BoolType()}})));
  EXPECT_FALSE(NewObjectNull({}).Equal(NewObjectUnknown({})));
  EXPECT_TRUE(Person("a", 1).Type(kCtx)->Equal(PersonType()));
  EXPECT_EQ(Person("a", 1).Attributes().size(), 2u);
}

TEST(ObjectTest, ValueFromOrvane) {
  ovtypes::Value wire = ovtypes::NewValue(
      PersonType().OrvaneType(kCtx),
      std::map<std::string, ovtypes::Value>{{"name", WireString("bo")}, {"age", WireNumber("7")}});
  zestor::Result<attr::AnyValue> got = PersonType().ValueFromOrvane(kCtx, wire);
  ASSERT_TRUE(got.ok()) << got.error().Message();
  EXPECT_TRUE((*got)->Equal(Person("bo", 7)));
  // Converting back must give the same wire value, so the step through a 64-bit integer loses
  // nothing of the 7.
  zestor::Result<ovtypes::Value> back = (*got)->ToOrvaneValue(kCtx);
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(back->Equal(wire));

  // The value 0.5 is a proper wire Number, so the object's wire type matches and the failure comes
  // from converting the age to Int64. The element's message comes through without the attribute's
  // name.
  ovtypes::Value bad_age = ovtypes::NewValue(
      PersonType().OrvaneType(kCtx), std::map<std::string, ovtypes::Value>{
                                         {"name", WireString("bo")}, {"age", WireNumber("0.5")}});
  got = PersonType().ValueFromOrvane(kCtx, bad_age);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Message(), "Value 0.5 is not an integer.");

  // A value of another wire type is an error that names both types, with the object's attributes
  // in sorted order.
  got = PersonType().ValueFromOrvane(kCtx, WireString("x"));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Message(),
            "expected ovtypes.Object[\"age\":ovtypes.Number, \"name\":ovtypes.String], got "
            "ovtypes.String");

  // An unknown value needs the matching wire type, as a known one does; the default-constructed
  // value below has no type at all and is read as null.
  got = PersonType().ValueFromOrvane(kCtx, WireUnknown(PersonType().OrvaneType(kCtx)));
  ASSERT_TRUE(got.ok());
  EXPECT_TRUE((*got)->IsUnknown());
  got = PersonType().ValueFromOrvane(kCtx, ovtypes::Value());
  ASSERT_TRUE(got.ok());
  EXPECT_TRUE((*got)->IsNull());
}

TEST(TupleTest, TypeContract) {
  const TupleType pair({StringType(), NumberType()});
  EXPECT_EQ(pair.String(), "types.TupleType[basetypes.StringType, basetypes.NumberType]");
  EXPECT_TRUE(pair.Equal(TupleType({StringType(), NumberType()})));
  // Position matters in a tuple: the same two types in swapped order make another type.
  EXPECT_FALSE(pair.Equal(TupleType({NumberType(), StringType()})));
  EXPECT_FALSE(pair.Equal(TupleType({StringType()})));
  EXPECT_TRUE(TupleType().Equal(TupleType()));

  struct Case {
    int64_t index;
    const char* error;
  };
  // With two element types the indexes 0 and 1 are valid; 2 and -1 are the nearest ones outside.
  // An empty error text marks a step that must succeed.
  const Case cases[] = {{0, ""},
                        {1, ""},
                        {2, "no element defined at index 2 in TupleType"},
                        {-1, "no element defined at index -1 in TupleType"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    zestor::Result<attr::AnyType> got =
        pair.ApplyOrvane5AttributePathStep(ovtypes::ElementKeyInt(c.index));
    if (*c.error == '\0') {
      EXPECT_TRUE(got.ok());
    } else {
      // ASSERT rather than EXPECT, since error() is only meaningful once the step has failed.
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error().Message(), c.error);
    }
  }
  zestor::Result<attr::AnyType> name =
      pair.ApplyOrvane5AttributePathStep(ovtypes::AttributeName("a"));
  ASSERT_FALSE(name.ok());
  EXPECT_EQ(name.error().Message(), "cannot apply step ovtypes.AttributeName to TupleType");
}

TEST(TupleTest, ValuesAndConversion) {
  const TupleType pair({StringType(), NumberType()});
  TupleValue value =
      NewTupleValueMust(pair.ElemTypes(), {NewStringValue("s"), NewNumberValue(testing::Num("2"))});
  EXPECT_EQ(value.String(), "[\"s\",2]");
  EXPECT_TRUE(value.Type(kCtx)->Equal(pair));
  // Length and element types agree here, so only comparing the elements can find the difference
  // between 2 and 3.
  EXPECT_FALSE(value.Equal(NewTupleValueMust(
      pair.ElemTypes(), {NewStringValue("s"), NewNumberValue(testing::Num("3"))})));
  // Element types count even when both tuples are null, because they are compared before the
  // state.
  EXPECT_FALSE(NewTupleNull({StringType()}).Equal(NewTupleNull({BoolType()})));
  EXPECT_TRUE(NewTupleNull({StringType()}).Equal(NewTupleNull({StringType()})));

  zestor::Result<ovtypes::Value> wire = value.ToOrvaneValue(kCtx);
  ASSERT_TRUE(wire.ok());
  // This also proves that TupleValue and TupleType build the same wire type, since ValueFromOrvane
  // refuses a value whose type is not equal to its own.
  zestor::Result<attr::AnyValue> back = pair.ValueFromOrvane(kCtx, *wire);
  ASSERT_TRUE(back.ok()) << back.error().Message();
  EXPECT_TRUE((*back)->Equal(value));

  // The value is null, but its type has one element instead of two. The type is checked before the
  // null state, so the result is an error and not a null tuple.
  zestor::Result<attr::AnyValue> mismatch =
      pair.ValueFromOrvane(kCtx, WireNull(ovtypes::Tuple({ovtypes::StringType()})));
  ASSERT_FALSE(mismatch.ok());
  EXPECT_EQ(mismatch.error().Message(),
            "expected ovtypes.Tuple[ovtypes.String, ovtypes.Number], got "
            "ovtypes.Tuple[ovtypes.String]");
}

}  // namespace
}  // namespace basetypes
