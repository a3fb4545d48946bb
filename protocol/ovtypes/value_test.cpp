/*
 * Tests values by building them with NewValue and checking their state, text form, path steps,
 * copying, common element type and behaviour when deeply nested. Composite values are made from
 * lists or maps of finished values, so a nested case is assembled from the inside out. A default
 * Value, which has no type, serves both as a case to test and, in the step table, as the mark of
 * an expected failure. ASSERT checks stand before code that dereferences a result or reads its
 * error, because they leave the test when they fail.
 */
#include "protocol/ovtypes/value.h"

#include <gtest/gtest.h>

#include "protocol/ovtypes/attribute_path_step.h"
#include "protocol/ovtypes/errors.h"
#include "protocol/ovtypes/payload.h"
#include "protocol/ovtypes/value_diff.h"

namespace ovtypes {
namespace {

using ValueList = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

Value Str(const std::string& s) { return NewValue(StringType(), s); }
Value Num(int64_t n) { return NewValue(NumberType(), n); }
Value Unknown(const Type& type) { return NewValue(type, UnknownValue); }
Value Null(const Type& type) { return NewValue(type, nullptr); }

// Null and known are separate questions: a null value counts as known, and as fully known, because
// nothing about it is still open. An unknown element leaves its list known but not fully known, at
// whatever depth it sits, while a null element changes neither. The typeless default value answers
// like a null one.
TEST(ValueTest, States) {
  const struct {
    const char* name;
    Value value;
    bool null, known, fully_known;
  } cases[] = {
      {"null string", Null(StringType()), true, true, true},
      {"unknown string", Unknown(StringType()), false, false, false},
      {"known string", Str("a"), false, true, true},
      {"null list", Null(List(StringType())), true, true, true},
      {"list with unknown element",
       NewValue(List(StringType()), ValueList{Str("a"), Unknown(StringType())}), false, true,
       false},
      {"list with null element", NewValue(List(StringType()), ValueList{Null(StringType())}), false,
       true, true},
      {"nested unknown",
       NewValue(Map(List(NumberType())),
                ValueMap{{"k", NewValue(List(NumberType()), ValueList{Unknown(NumberType())})}}),
       false, true, false},
      {"object fully known", NewValue(Object({{"a", StringType()}}), ValueMap{{"a", Str("x")}}),
       false, true, true},
      {"dynamic known", NewValue(DynamicPseudoType(), "x"), false, true, true},
      {"zero value", Value(), true, true, true},
  };
  for (const auto& c : cases) {
    // Adds the case name to a failure message, since the checks below are the same for the whole
    // table.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.IsNull(), c.null);
    EXPECT_EQ(c.value.IsKnown(), c.known);
    EXPECT_EQ(c.value.IsFullyKnown(), c.fully_known);
  }
}

// The text is for reading and does not identify a value: 12345678901 prints as 1.23456789e+10,
// without its last digits, and a known value of dynamic type prints as an empty string. Null and
// unknown are written without quotes, which keeps them apart from strings holding those words. The
// object declares b before a, yet both its type and its content print a first.
TEST(ValueTest, TextForms) {
  const Type object = Object({{"b", NumberType()}, {"a", StringType()}});
  const struct {
    Value value;
    std::string want;
  } cases[] = {
      {Value(), "invalid typeless ovtypes.Value<>"},
      {Null(StringType()), "ovtypes.String<null>"},
      {Unknown(List(BoolType())), "ovtypes.List[ovtypes.Bool]<unknown>"},
      {Str("hi"), "ovtypes.String<\"hi\">"},
      {NewValue(BoolType(), true), "ovtypes.Bool<\"true\">"},
      {NewValue(BoolType(), false), "ovtypes.Bool<\"false\">"},
      {Num(42), "ovtypes.Number<\"42\">"},
      {NewValue(NumberType(), 1.5), "ovtypes.Number<\"1.5\">"},
      {NewValue(NumberType(), 12345678901.0), "ovtypes.Number<\"1.23456789e+10\">"},
      {NewValue(NumberType(), 0.00001), "ovtypes.Number<\"1e-05\">"},
      {NewValue(List(StringType()), ValueList{Str("a"), Str("b")}),
       "ovtypes.List[ovtypes.String]<ovtypes.String<\"a\">, ovtypes.String<\"b\">>"},
      {NewValue(List(StringType()), ValueList{}), "ovtypes.List[ovtypes.String]<>"},
      {NewValue(object, ValueMap{{"b", Num(1)}, {"a", Str("x")}}),
       "ovtypes.Object[\"a\":ovtypes.String, \"b\":ovtypes.Number]<\"a\":ovtypes.String<\"x\">, "
       "\"b\":ovtypes.Number<\"1\">>"},
      {NewValue(Map(NumberType()), ValueMap{{"k", Num(1)}}),
       "ovtypes.Map[ovtypes.Number]<\"k\":ovtypes.Number<\"1\">>"},
      {NewValue(DynamicPseudoType(), "x"), ""},
      {Null(DynamicPseudoType()), "ovtypes.DynamicPseudoType<null>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.String(), c.want);
  }
}

// A step has to suit the kind of container: lists and tuples take an index, sets a value, maps a
// string key and objects an attribute name. The wrong kind of step fails even where the name
// exists, as with attribute k on the map. For a list of two, indexes 0 and 1 succeed while 2 and
// -1 fail. Null and unknown lists have no elements to step to.
TEST(ValueTest, ApplyStep) {
  const Value list = NewValue(List(StringType()), ValueList{Str("a"), Str("b")});
  const Value tuple = NewValue(Tuple({StringType(), NumberType()}), ValueList{Str("a"), Num(2)});
  // Set members are found by comparison, so the step value 2.0, built from a double, finds the
  // member 2 built from an integer.
  const Value set = NewValue(Set(NumberType()), ValueList{Num(1), Num(2)});
  const Value map = NewValue(Map(NumberType()), ValueMap{{"k", Num(3)}});
  const Value object = NewValue(Object({{"a", StringType()}}), ValueMap{{"a", Str("x")}});
  const struct {
    const char* name;
    Value value;
    AttributePathStep step;
    Value want;  // zero value: the invalid-step error
  } cases[] = {
      {"list first", list, ElementKeyInt(0), Str("a")},
      {"list last", list, ElementKeyInt(1), Str("b")},
      {"list at length", list, ElementKeyInt(2), Value()},
      {"list negative", list, ElementKeyInt(-1), Value()},
      {"list by key", list, ElementKeyString("0"), Value()},
      {"null list", Null(List(StringType())), ElementKeyInt(0), Value()},
      {"unknown list", Unknown(List(StringType())), ElementKeyInt(0), Value()},
      {"tuple", tuple, ElementKeyInt(1), Num(2)},
      {"set member", set, ElementKeyValue(NewValue(NumberType(), 2.0)), Num(2)},
      {"set non-member", set, ElementKeyValue(Num(3)), Value()},
      {"set by index", set, ElementKeyInt(0), Value()},
      {"map key", map, ElementKeyString("k"), Num(3)},
      {"map missing key", map, ElementKeyString("x"), Value()},
      {"map by attribute", map, AttributeName("k"), Value()},
      {"object attribute", object, AttributeName("a"), Str("x")},
      {"object missing attribute", object, AttributeName("b"), Value()},
      {"object by key", object, ElementKeyString("a"), Value()},
      {"primitive", Str("x"), AttributeName("a"), Value()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const zestor::Result<Value> got = c.value.ApplyOrvane5AttributePathStep(c.step);
    // A wanted value without a type marks a case that must fail with the invalid-step error; a
    // typed one is compared by content.
    if (c.want.Type()) {
      // Stops the whole test on failure, since got-> below needs a value; the remaining cases are
      // then not run.
      ASSERT_TRUE(got.ok()) << got.error().Message();
      EXPECT_TRUE(got->Equal(c.want)) << got->String();
    } else {
      ASSERT_FALSE(got.ok());
      EXPECT_TRUE(got.error().Is(ErrInvalidStep())) << got.error().Message();
    }
  }
}

TEST(ValueTest, SetStepPassesComparisonErrorsOn) {
  // A dynamic set whose element types differ in kind from the step's value.
  const Value set = NewValue(Set(DynamicPseudoType()), ValueList{Str("a")});
  // Comparing the string member with the number 1 is an error and not merely a mismatch. The
  // lookup must report that error itself, where a plain miss would give the invalid-step error.
  const zestor::Result<Value> got = set.ApplyOrvane5AttributePathStep(ElementKeyValue(Num(1)));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Message(), "Can't diff values of different types");
}

TEST(ValueTest, CopyIsDeepAndEqual) {
  // The second argument names s, and the value below leaves s out, so the copy has to keep both
  // the type's full description and the missing attribute.
  const Type type = Object({{"l", List(NumberType())}, {"s", StringType()}}, {"s"});
  const Value original = NewValue(
      type,
      ValueMap{{"l", NewValue(List(NumberType()), ValueList{Num(1), Unknown(NumberType())})}});
  const Value copy = original.Copy();
  // The list holds an unknown element, so equality here also requires unknown to compare equal to
  // unknown.
  EXPECT_TRUE(copy.Equal(original));
  EXPECT_TRUE(copy.Type().Equal(type));
  ASSERT_NE(copy.MapPayload(), nullptr);
  // Equal content is not enough for a deep copy: the payload addresses must differ for the object
  // and again for the list inside it. A copy that shared just the inner list would pass this line
  // and fail the next.
  EXPECT_NE(copy.MapPayload(), original.MapPayload());
  EXPECT_NE(copy.MapPayload()->at("l").ListPayload(), original.MapPayload()->at("l").ListPayload());
  // Copying must also work without a type or payload to copy.
  EXPECT_TRUE(Value().Copy().Equal(Value()));
}

TEST(ValueTest, TypeFromElements) {
  // With no elements there is nothing to take a type from, and the answer is the dynamic type
  // instead of an error.
  const zestor::Result<Type> none = TypeFromElements({});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->Equal(DynamicPseudoType()));

  const zestor::Result<Type> same = TypeFromElements({Str("a"), Str("b")});
  ASSERT_TRUE(same.ok());
  EXPECT_TRUE(same->Equal(StringType()));

  // One string and one number have no common type; the function reports this and does not fall
  // back to the dynamic type as it does for an empty list.
  const zestor::Result<Type> mixed = TypeFromElements({Str("a"), Num(1)});
  ASSERT_FALSE(mixed.ok());
  EXPECT_EQ(mixed.error().Message(), "elements do not all have the same types");
}

}  // namespace
}  // namespace ovtypes

namespace ovtypes {
namespace {

// The decoders allow 256 levels of nesting; every recursive operation must
// handle that depth.
TEST(ValueTest, DeepNesting) {
  Value deep = Str("leaf");
  // 300 rounds go past the 256 levels the decoders allow. Round 0 wraps the leaf in a map and
  // round 1 wraps that in a list, alternating up to round 299, so both container kinds are
  // exercised 150 times. The type grows along with the value, which makes operations on the type
  // recurse as deeply.
  for (int depth = 0; depth < 300; ++depth) {
    deep = NewValue(depth % 2 ? List(deep.Type()) : Map(deep.Type()),
                    depth % 2 ? Payload(std::vector<Value>{deep})
                              : Payload(std::map<std::string, Value>{{"k", deep}}));
  }
  EXPECT_TRUE(deep.IsFullyKnown());
  const Value copy = deep.Copy();
  EXPECT_TRUE(copy.Equal(deep));
  // Finding the innermost text shows that printing reached the bottom and did not cut the nesting
  // short.
  EXPECT_NE(copy.String().find("leaf"), std::string::npos);
  // Diff has to descend both values to the leaf before it can report that nothing differs.
  const zestor::Result<std::vector<ValueDiff>> diffs = deep.Diff(copy);
  ASSERT_TRUE(diffs.ok());
  EXPECT_TRUE(diffs->empty());
}

}  // namespace
}  // namespace ovtypes
