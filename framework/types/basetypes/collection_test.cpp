// List, Set and Map values and types.
#include <gtest/gtest.h>

#include "framework/types/basetypes/bool_type.h"
#include "framework/types/basetypes/dynamic_type.h"
#include "framework/types/basetypes/int64_type.h"
#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/map_type.h"
#include "framework/types/basetypes/missing_type.h"
#include "framework/types/basetypes/number_type.h"
#include "framework/types/basetypes/set_type.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/test_values.h"

namespace basetypes {
namespace {

using testing::WireList;
using testing::WireMap;
using testing::WireNull;
using testing::WireNumber;
using testing::WireSet;
using testing::WireString;
using testing::WireUnknown;

const zestor::Context kCtx;

// Builds a known List of Int64 elements in the given order. An empty vector gives a known, empty
// list, which is not equal to the null list.
ListValue Ints(std::vector<int64_t> values) {
  ListValue::ElementContainer elements;
  for (int64_t v : values) elements.push_back(NewInt64Value(v));
  return NewListValueMust(Int64Type(), std::move(elements));
}

// Builds a known Set and keeps duplicates: {1, 1} stays two elements, which is why it differs from
// {1} in the "set length" case below.
SetValue IntSet(std::vector<int64_t> values) {
  SetValue::ElementContainer elements;
  for (int64_t v : values) elements.push_back(NewInt64Value(v));
  return NewSetValueMust(Int64Type(), std::move(elements));
}

// Text and wire type are both built from the element type, level by level. Int64Type becomes the
// wire type Number. A list type without an element type still renders, with a placeholder, and
// uses DynamicPseudoType on the wire.
TEST(CollectionTypeTest, RenderingAndWireType) {
  struct Case {
    attr::AnyType type;
    const char* text;
    ovtypes::Type wire;
  };
  const Case cases[] = {
      {ListType(StringType()), "types.ListType[basetypes.StringType]",
       ovtypes::List(ovtypes::StringType())},
      {SetType(Int64Type()), "types.SetType[basetypes.Int64Type]",
       ovtypes::Set(ovtypes::NumberType())},
      {MapType(ListType(BoolType())), "types.MapType[types.ListType[basetypes.BoolType]]",
       ovtypes::Map(ovtypes::List(ovtypes::BoolType()))},
      {ListType(), "types.ListType[!!! MISSING TYPE !!!]",
       ovtypes::List(ovtypes::DynamicPseudoType())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.type->String(), c.text);
    EXPECT_TRUE(c.type->OrvaneType(kCtx).Equal(c.wire));
  }
}

// Types are equal when the collection kind and the element type both match. Number and Int64
// elements differ here although they share one wire type, so comparing wire types could not
// replace this check.
TEST(CollectionTypeTest, Equal) {
  struct Case {
    const char* name;
    attr::AnyType a;
    attr::AnyType b;
    bool equal;
  };
  const Case cases[] = {
      {"same list", ListType(StringType()), ListType(StringType()), true},
      {"other element", ListType(StringType()), ListType(BoolType()), false},
      {"list vs set", ListType(StringType()), SetType(StringType()), false},
      {"no element types", ListType(), ListType(), false},
      {"one without", ListType(StringType()), ListType(), false},
      {"nested", MapType(SetType(NumberType())), MapType(SetType(NumberType())), true},
      {"number vs int64 element", ListType(NumberType()), ListType(Int64Type()), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a->Equal(*c.b), c.equal);
  }
  // Compares an object with itself: a missing element type makes even this unequal, so a shortcut
  // that returns true for the same address would break the rule.
  const ListType no_element;
  EXPECT_FALSE(no_element.Equal(no_element));
}

TEST(CollectionTypeTest, ApplyStep) {
  // The index 12345 is accepted because a list type knows no length; the step selects the element
  // type, whatever the index.
  zestor::Result<attr::AnyType> got =
      ListType(StringType()).ApplyOrvane5AttributePathStep(ovtypes::ElementKeyInt(12345));
  ASSERT_TRUE(got.ok());
  EXPECT_TRUE((*got)->Equal(StringType()));
  got = MapType(BoolType()).ApplyOrvane5AttributePathStep(ovtypes::ElementKeyString("k"));
  ASSERT_TRUE(got.ok());
  EXPECT_TRUE((*got)->Equal(BoolType()));
  // A set has no index or key, so its step carries the element value itself.
  got = SetType(BoolType())
            .ApplyOrvane5AttributePathStep(
                ovtypes::ElementKeyValue(ovtypes::NewValue(ovtypes::BoolType(), true)));
  ASSERT_TRUE(got.ok());

  struct Case {
    attr::AnyType type;
    ovtypes::AttributePathStep step;
    const char* error;
  };
  // The kind of step must suit the collection. ElementKeyInt is right for a list, yet it is
  // refused for a set and for a map, whose keys are strings.
  const Case cases[] = {
      {ListType(StringType()), ovtypes::AttributeName("a"),
       "cannot apply step ovtypes.AttributeName to ListType"},
      {SetType(StringType()), ovtypes::ElementKeyInt(0),
       "cannot apply step ovtypes.ElementKeyInt to SetType"},
      {MapType(StringType()), ovtypes::ElementKeyInt(0),
       "cannot apply step ovtypes.ElementKeyInt to MapType"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    zestor::Result<attr::AnyType> failed = c.type->ApplyOrvane5AttributePathStep(c.step);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().Message(), c.error);
  }
}

TEST(CollectionValueTest, Renderings) {
  MapValue map = NewMapValueMust(
      StringType(),
      {{"b", NewStringValue("2")}, {"a", NewStringValue("1")}, {"q\"", NewStringNull()}});
  // The entries went in as b, a, q" and come out sorted by key, with keys and strings quoted and
  // the quote inside the key escaped. The null element is printed as a bare <null>, which tells it
  // apart from a string with that text.
  EXPECT_EQ(map.String(), "{\"a\":\"1\",\"b\":\"2\",\"q\\\"\":<null>}");
  EXPECT_EQ(Ints({1, 2}).String(), "[1,2]");
  EXPECT_EQ(Ints({}).String(), "[]");
  EXPECT_EQ(IntSet({3}).String(), "[3]");
  EXPECT_EQ(NewListNull(StringType()).String(), "<null>");
  EXPECT_EQ(NewSetUnknown(StringType()).String(), "<unknown>");
  // An unknown element is printed in its place; the outer list stays known.
  EXPECT_EQ(
      NewListValueMust(ListType(Int64Type()), {Ints({1}), NewListUnknown(Int64Type())}).String(),
      "[[1],<unknown>]");
}

TEST(CollectionValueTest, Equal) {
  struct Case {
    const char* name;
    attr::AnyValue a;
    attr::AnyValue b;
    bool equal;
  };
  // Lists compare by position, sets without regard to order but with their length: {1, 2} equals
  // {2, 1}, while {1} does not equal {1, 1}. State and element type count too, so null lists of
  // String and Bool differ. Two zero ListValues are unequal, in line with the rule for types
  // without an element type.
  const Case cases[] = {
      {"lists", Ints({1, 2}), Ints({1, 2}), true},
      {"list order", Ints({1, 2}), Ints({2, 1}), false},
      {"list length", Ints({1}), Ints({1, 1}), false},
      {"set order ignored", IntSet({1, 2}), IntSet({2, 1}), true},
      {"sets differ", IntSet({1, 2}), IntSet({1, 3}), false},
      {"set length", IntSet({1}), IntSet({1, 1}), false},
      {"list vs set", Ints({1}), IntSet({1}), false},
      {"null lists", NewListNull(StringType()), NewListNull(StringType()), true},
      {"null lists other types", NewListNull(StringType()), NewListNull(BoolType()), false},
      {"null vs empty", NewListNull(Int64Type()), Ints({}), false},
      {"zero lists", ListValue(), ListValue(), false},
      {"maps", NewMapValueMust(StringType(), {{"a", NewStringValue("x")}}),
       NewMapValueMust(StringType(), {{"a", NewStringValue("x")}}), true},
      {"map other key", NewMapValueMust(StringType(), {{"a", NewStringValue("x")}}),
       NewMapValueMust(StringType(), {{"b", NewStringValue("x")}}), false},
      {"map other value", NewMapValueMust(StringType(), {{"a", NewStringValue("x")}}),
       NewMapValueMust(StringType(), {{"a", NewStringValue("y")}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a->Equal(*c.b), c.equal);
  }
}

TEST(CollectionTypeTest, SameClassNestingNeedsTheHandle) {
  // The copy constructor wins over the element-type constructor.
  EXPECT_TRUE(ListType(ListType(StringType())).Equal(ListType(StringType())));
  // Wrapping the inner type in attr::AnyType selects the element-type constructor and gives two
  // levels. Without the wrapper the result above has one level. Nesting different kinds, such as
  // MapType(ListType(...)), needs no wrapper.
  EXPECT_EQ(ListType(attr::AnyType(ListType(StringType()))).String(),
            "types.ListType[types.ListType[basetypes.StringType]]");
}

TEST(CollectionValueTest, AccessorsCopy) {
  ListValue list = Ints({1, 2});
  ListValue::ElementContainer elements = list.Elements();
  elements.push_back(NewInt64Value(3));
  // The push_back above changed the caller's copy, so the list still has two elements.
  EXPECT_EQ(list.Elements().size(), 2u);
  EXPECT_TRUE(list.ElementType()->Equal(Int64Type()));
  EXPECT_TRUE(list.Type(kCtx)->Equal(ListType(Int64Type())));
  EXPECT_TRUE(NewMapNull(BoolType()).Type(kCtx)->Equal(MapType(BoolType())));
  // A null list also hands out an empty container, so callers must test IsNull() to tell null from
  // empty.
  EXPECT_TRUE(NewListNull(BoolType()).Elements().empty());
  // The element type is set on the returned type, so callers must use the result.
  attr::AnyType with = ListType().WithElementType(StringType());
  EXPECT_TRUE(with->Equal(ListType(StringType())));
  EXPECT_NE(with.As<attr::TypeWithElementType>(), nullptr);
  // A missing element type is a real missingType object and not an empty handle, so it can be
  // asked for its text or wire type.
  EXPECT_NE(ListType().ElementType().As<missingType>(), nullptr);
}

TEST(CollectionValueTest, ToOrvaneValueRoundTrips) {
  // The set may return in another order and still pass, since set equality ignores order. The
  // nested list holds {1} and an empty list, to show that empty does not turn into null on the
  // way.
  const attr::AnyValue values[] = {
      Ints({1, 2}),
      IntSet({2, 1}),
      NewMapValueMust(StringType(), {{"k", NewStringValue("v")}, {"n", NewStringNull()}}),
      NewListNull(StringType()),
      NewSetUnknown(Int64Type()),
      NewListValueMust(ListType(Int64Type()), {Ints({1}), Ints({})}),
  };
  for (const attr::AnyValue& value : values) {
    SCOPED_TRACE(value->String());
    zestor::Result<ovtypes::Value> wire = value->ToOrvaneValue(kCtx);
    ASSERT_TRUE(wire.ok()) << wire.error().Message();
    // The wire type is checked on its own so that null and unknown values, which have no elements
    // to show it, are known to keep their full collection type.
    EXPECT_TRUE(wire->Type().Equal(value->Type(kCtx)->OrvaneType(kCtx)));
    // Decoding goes through the type that the value itself reports, so a wrong Type() would fail
    // here as well.
    zestor::Result<attr::AnyValue> back = value->Type(kCtx)->ValueFromOrvane(kCtx, *wire);
    ASSERT_TRUE(back.ok()) << back.error().Message();
    EXPECT_TRUE((*back)->Equal(*value)) << (*back)->String();
  }
}

// Building the list succeeds because both elements are of type Dynamic. The failure comes in
// ToOrvaneValue, where "a" becomes a wire String and 1 a wire Number.
TEST(CollectionValueTest, DynamicElementsOfDifferentWireTypesFailToConvert) {
  // Each element is a valid Dynamic value, but a wire list holds one type.
  ListValue mixed = NewListValueMust(
      DynamicType(), {NewDynamicValue(NewStringValue("a")), NewDynamicValue(NewInt64Value(1))});
  zestor::Result<ovtypes::Value> wire = mixed.ToOrvaneValue(kCtx);
  ASSERT_FALSE(wire.ok());
  EXPECT_NE(wire.error().Message().find("lists must only contain one type of element"),
            std::string::npos)
      << wire.error().Message();
}

TEST(CollectionTypeTest, ValueFromOrvaneStates) {
  // A default-constructed wire value is read as null and not as a type mismatch, and the resulting
  // list still has the element type of the ListType that decoded it.
  zestor::Result<attr::AnyValue> none =
      ListType(StringType()).ValueFromOrvane(kCtx, ovtypes::Value());
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE((*none)->IsNull());
  EXPECT_TRUE(none->As<ListValue>()->ElementType()->Equal(StringType()));

  zestor::Result<attr::AnyValue> unknown =
      SetType(StringType()).ValueFromOrvane(kCtx, WireUnknown(ovtypes::Set(ovtypes::StringType())));
  ASSERT_TRUE(unknown.ok());
  EXPECT_TRUE((*unknown)->IsUnknown());

  zestor::Result<attr::AnyValue> null =
      MapType(StringType()).ValueFromOrvane(kCtx, WireNull(ovtypes::Map(ovtypes::StringType())));
  ASSERT_TRUE(null.ok());
  EXPECT_TRUE((*null)->IsNull());

  // A null element does not make the map null: "b" is null inside a known map, and "a" goes from a
  // wire Number to an Int64.
  zestor::Result<attr::AnyValue> known =
      MapType(Int64Type())
          .ValueFromOrvane(
              kCtx, WireMap(ovtypes::NumberType(),
                            {{"a", WireNumber("1")}, {"b", WireNull(ovtypes::NumberType())}}));
  ASSERT_TRUE(known.ok()) << known.error().Message();
  EXPECT_EQ((*known)->String(), "{\"a\":1,\"b\":<null>}");
}

TEST(CollectionTypeTest, ValueFromOrvaneErrors) {
  struct Case {
    const char* name;
    attr::AnyType type;
    ovtypes::Value wire;
    const char* error;
  };
  // The wire type is checked before the elements, so empty collections of the wrong type fail too.
  // A map has two messages, one for a value that is no map and one for a wrong element type. The
  // value 1.5 passes as a Number and fails when its element is converted, with that error passed
  // on unprefixed. In the last row Dynamic matches the wire type of the missing element type, so
  // the failure comes from converting "x".
  const Case cases[] = {
      {"list of other element", ListType(StringType()), WireList(ovtypes::NumberType(), {}),
       "can't use ovtypes.List[ovtypes.Number]<> as value of List with ElementType "
       "basetypes.StringType, can only use ovtypes.List[ovtypes.String] values"},
      {"set given a list", SetType(StringType()), WireList(ovtypes::StringType(), {}),
       "can't use ovtypes.List[ovtypes.String]<> as value of Set with ElementType "
       "basetypes.StringType, can only use ovtypes.Set[ovtypes.String] values"},
      {"map given a string", MapType(StringType()), WireString("x"),
       "can't use ovtypes.String<\"x\"> as value of MapValue, can only use ovtypes.Map values"},
      {"map of other element", MapType(StringType()), WireMap(ovtypes::BoolType(), {}),
       "can't use ovtypes.Map[ovtypes.Bool]<> as value of Map with ElementType "
       "basetypes.StringType, can only use ovtypes.Map[ovtypes.String] values"},
      {"element out of range", ListType(Int64Type()),
       WireList(ovtypes::NumberType(), {WireNumber("1.5")}), "Value 1.5 is not an integer."},
      {"nested list mismatch", ListType(attr::AnyType(ListType(StringType()))),
       WireList(ovtypes::List(ovtypes::NumberType()), {}),
       "can't use ovtypes.List[ovtypes.List[ovtypes.Number]]<> as value of List with ElementType "
       "basetypes.ListType, can only use ovtypes.List[ovtypes.List[ovtypes.String]] values"},
      {"no element type", ListType(), WireList(ovtypes::DynamicPseudoType(), {WireString("x")}),
       "missing type information; cannot create value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zestor::Result<attr::AnyValue> got = c.type->ValueFromOrvane(kCtx, c.wire);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().Message(), c.error);
  }
}

// Element types that cannot check their own elements must make the
// conversion fail, not stop the process.
TEST(CollectionTypeTest, MalformedNestedElementTypeIsAnError) {
  // The untyped inner list has the wire type List of Dynamic, so the wire value below passes the
  // type check. Its inner list is empty, so there is no element to raise the "missing type
  // information" error, and the malformed element type itself has to be caught.
  const ListType list_of_untyped_lists{attr::AnyType(ListType())};
  ovtypes::Value wire = WireList(ovtypes::List(ovtypes::DynamicPseudoType()),
                                 {WireList(ovtypes::DynamicPseudoType(), {})});
  zestor::Result<attr::AnyValue> got = list_of_untyped_lists.ValueFromOrvane(kCtx, wire);
  ASSERT_FALSE(got.ok());
  EXPECT_NE(got.error().Message().find("Invalid List Element Type"), std::string::npos)
      << got.error().Message();

  // The same rule with two different kinds: the message names the outer Map, not the untyped Set
  // inside it.
  const MapType map_of_untyped_sets{SetType()};
  got = map_of_untyped_sets.ValueFromOrvane(
      kCtx, WireMap(ovtypes::Set(ovtypes::DynamicPseudoType()),
                    {{"k", WireSet(ovtypes::DynamicPseudoType(), {})}}));
  ASSERT_FALSE(got.ok());
  EXPECT_NE(got.error().Message().find("Invalid Map Element Type"), std::string::npos);
}

}  // namespace
}  // namespace basetypes
