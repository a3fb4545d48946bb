/*
 * Pins down how wire types print, compare, stand in for each other and answer attribute path
 * steps. Most tests are tables: an array of a local struct pairs types built by the factory
 * functions with the expected outcome, and one loop checks each row, so a new case is usually one
 * more row. Kind patterns and the absent type appear beside ordinary types because they follow
 * rules of their own. The tests share no state and can run in any order; the one that expects the
 * process to stop sits in a suite whose name ends in DeathTest, which GoogleTest runs ahead of the
 * others.
 */
#include "protocol/ovtypes/type.h"

#include <gtest/gtest.h>

#include "protocol/ovtypes/attribute_path_step.h"
#include "protocol/ovtypes/errors.h"
#include "protocol/ovtypes/payload.h"

namespace ovtypes {
namespace {

// The brackets show whether parameters were given: Tuple({}) has an empty list of them and prints
// "[]", while ListKind() has none and prints the bare kind name. The first Object row is written b
// before a yet prints a first, because attributes live in an ordered map, and the "?" marks b as
// optional.
TEST(TypeTest, StringRenderings) {
  const struct {
    Type type;
    std::string want;
  } cases[] = {
      {StringType(), "ovtypes.String"},
      {NumberType(), "ovtypes.Number"},
      {BoolType(), "ovtypes.Bool"},
      {DynamicPseudoType(), "ovtypes.DynamicPseudoType"},
      {List(StringType()), "ovtypes.List[ovtypes.String]"},
      {Set(NumberType()), "ovtypes.Set[ovtypes.Number]"},
      {Map(List(BoolType())), "ovtypes.Map[ovtypes.List[ovtypes.Bool]]"},
      {Tuple({StringType(), NumberType()}), "ovtypes.Tuple[ovtypes.String, ovtypes.Number]"},
      {Tuple({}), "ovtypes.Tuple[]"},
      {Object({{"b", NumberType()}, {"a", StringType()}}, {"b"}),
       "ovtypes.Object[\"a\":ovtypes.String, \"b\":ovtypes.Number?]"},
      {Object({}), "ovtypes.Object[]"},
      // Ascending byte order: bytes above 0x7f sort last.
      {Object({{"\xc3\xa9", BoolType()}, {"z", BoolType()}}),
       "ovtypes.Object[\"z\":ovtypes.Bool, \"\xc3\xa9\":ovtypes.Bool]"},
      {ListKind(), "ovtypes.List"},
  };
  // No trace is needed here, since a failed comparison prints both strings and so shows which row
  // it was.
  for (const auto& c : cases) {
    EXPECT_EQ(c.type.String(), c.want);
  }
}

// Is looks at the kind alone, so it holds with the pattern on either side and does not care that
// the element types differ. It also accepts the absent type as receiver, unlike the accessors that
// require a valid type.
TEST(TypeTest, IsComparesKindsOnly) {
  EXPECT_TRUE(List(StringType()).Is(ListKind()));
  EXPECT_TRUE(ListKind().Is(List(NumberType())));
  EXPECT_TRUE(Object({{"a", StringType()}}).Is(ObjectKind()));
  EXPECT_TRUE(StringType().Is(StringType()));
  EXPECT_FALSE(StringType().Is(NumberType()));
  EXPECT_FALSE(List(StringType()).Is(SetKind()));
  EXPECT_FALSE(Type().Is(StringType()));
  EXPECT_TRUE(Type().Is(Type()));
}

// Equality needs the same kind, parameters on both sides, and matching contents. Attribute order
// in the source does not matter, but the set of optional names does: the same two attributes with
// {"a"} optional and with {"b"} optional are different types.
TEST(TypeTest, Equal) {
  const Type obj = Object({{"a", StringType()}, {"b", NumberType()}});
  const struct {
    Type a, b;
    bool want;
  } cases[] = {
      {StringType(), StringType(), true},
      {StringType(), DynamicPseudoType(), false},
      {List(StringType()), List(StringType()), true},
      {List(StringType()), List(NumberType()), false},
      {List(StringType()), Set(StringType()), false},
      {List(StringType()), ListKind(), false},
      {ListKind(), ListKind(), false},  // parameters must be given on both sides
      {Tuple({StringType()}), Tuple({StringType()}), true},
      {Tuple({StringType()}), Tuple({StringType(), StringType()}), false},
      {Tuple({}), TupleKind(), false},
      {obj, Object({{"b", NumberType()}, {"a", StringType()}}), true},
      {obj, Object({{"a", StringType()}}), false},
      {obj, Object({{"a", StringType()}, {"c", NumberType()}}), false},
      {obj, Object({{"a", StringType()}, {"b", BoolType()}}), false},
      {obj, Object({{"a", StringType()}, {"b", NumberType()}}, {"b"}), false},
      {Object({{"a", StringType()}, {"b", NumberType()}}, {"a"}),
       Object({{"a", StringType()}, {"b", NumberType()}}, {"b"}), false},
      {Object({{"a", StringType()}}, {"a"}), Object({{"a", StringType()}}, {"a"}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a.String() + " vs " + c.b.String());
    // Each row is checked both ways round, because equality has to be symmetric and a row lists
    // its pair only once.
    EXPECT_EQ(c.a.Equal(c.b), c.want);
    EXPECT_EQ(c.b.Equal(c.a), c.want);
  }
}

// Usability is looser than equality and has a direction. A List of String fits where a List of
// DynamicPseudoType is expected, but not the reverse, and the rule carries through element and
// attribute types. Tuple lengths and attribute names must still match.
TEST(TypeTest, UsableAs) {
  const struct {
    Type type, other;
    bool want;
  } cases[] = {
      {StringType(), StringType(), true},
      {StringType(), DynamicPseudoType(), true},
      {StringType(), NumberType(), false},
      {DynamicPseudoType(), StringType(), false},
      {StringType(), List(StringType()), false},
      {List(StringType()), DynamicPseudoType(), true},
      {Object({{"a", StringType()}}), DynamicPseudoType(), true},
      {List(StringType()), List(DynamicPseudoType()), true},
      {List(DynamicPseudoType()), List(StringType()), false},
      {List(StringType()), Set(StringType()), false},
      {Map(NumberType()), Map(DynamicPseudoType()), true},
      {Tuple({StringType(), NumberType()}), Tuple({DynamicPseudoType(), NumberType()}), true},
      {Tuple({StringType()}), Tuple({StringType(), StringType()}), false},
      {Object({{"a", StringType()}}), Object({{"a", DynamicPseudoType()}}), true},
      {Object({{"a", StringType()}}), Object({{"b", StringType()}}), false},
      {Object({{"a", StringType()}}), Object({{"a", StringType()}, {"b", StringType()}}), false},
      // The receiver has no optional attributes, the other may.
      {Object({{"a", StringType()}}), Object({{"a", StringType()}}, {"a"}), true},
      // Equal types are usable, optional attributes or not.
      {List(Object({{"a", StringType()}}, {"a"})), List(Object({{"a", StringType()}}, {"a"})),
       true},
  };
  // Unlike the equality table, rows run only from type to other; swapping the two would change the
  // answer for several of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type.String() + " as " + c.other.String());
    EXPECT_EQ(c.type.UsableAs(c.other), c.want);
  }
}

// EXPECT_DEATH runs its statement in a child process and matches the child's error output against
// a regular expression, which is why the final dot is escaped.
TEST(TypeDeathTest, UsableAsOnObjectWithOptionalAttributesStops) {
  const Type with_optional = Object({{"a", StringType()}}, {"a"});
  // The two object types must differ for the stop to happen: here "a" is String on one side and
  // DynamicPseudoType on the other. An Equal pair would simply be usable.
  EXPECT_DEATH((void)with_optional.UsableAs(Object({{"a", DynamicPseudoType()}})),
               "Objects with OptionalAttributes cannot be used\\.");
  // Asking about DynamicPseudoType or another kind is fine.
  EXPECT_TRUE(with_optional.UsableAs(DynamicPseudoType()));
  EXPECT_FALSE(with_optional.UsableAs(StringType()));
}

// Each composite takes its own kind of step. A list type knows no length, so index 7 is accepted
// and only a negative index fails, while the two-element tuple accepts 0 and 1 and rejects 2. A
// map takes a string key and an object an attribute name, and neither takes the other's step.
TEST(TypeTest, ApplyStep) {
  const Type tuple = Tuple({StringType(), BoolType()});
  const Type object = Object({{"a", NumberType()}});
  const Value one = NewValue(NumberType(), 1);
  const struct {
    const char* name;
    Type type;
    AttributePathStep step;
    Type want;  // absent: the invalid-step error
  } cases[] = {
      {"list index", List(StringType()), ElementKeyInt(7), StringType()},
      {"list negative index", List(StringType()), ElementKeyInt(-1), Type()},
      {"list by key", List(StringType()), ElementKeyString("a"), Type()},
      {"set by value", Set(NumberType()), ElementKeyValue(one), NumberType()},
      {"set by index", Set(NumberType()), ElementKeyInt(0), Type()},
      {"map by key", Map(BoolType()), ElementKeyString("k"), BoolType()},
      {"map by name", Map(BoolType()), AttributeName("k"), Type()},
      {"tuple first", tuple, ElementKeyInt(0), StringType()},
      {"tuple last", tuple, ElementKeyInt(1), BoolType()},
      {"tuple past end", tuple, ElementKeyInt(2), Type()},
      {"tuple negative", tuple, ElementKeyInt(-1), Type()},
      {"object attribute", object, AttributeName("a"), NumberType()},
      {"object missing attribute", object, AttributeName("b"), Type()},
      {"object by key", object, ElementKeyString("a"), Type()},
      {"primitive", StringType(), AttributeName("a"), Type()},
      {"kind pattern", ListKind(), ElementKeyInt(0), Type()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const zestor::Result<Type> got = c.type.ApplyOrvane5AttributePathStep(c.step);
    // An absent Type converts to false, so the expected type also tells whether the row expects
    // success or an error.
    if (c.want) {
      // This has to be an ASSERT, since the next check reads the result's value, which exists only
      // on success.
      ASSERT_TRUE(got.ok()) << got.error().Message();
      EXPECT_TRUE(got->Equal(c.want)) << got->String();
    } else {
      ASSERT_FALSE(got.ok());
      // The error is identified with Is and not by its text, the way a caller would tell an
      // invalid step from other failures.
      EXPECT_TRUE(got.error().Is(ErrInvalidStep()));
    }
  }
}

// Parameters come back as they were given, and the kind pattern reports that it has none.
TEST(TypeTest, AccessorsExposeParameters) {
  const Type object = Object({{"a", StringType()}, {"b", NumberType()}}, {"b"});
  EXPECT_EQ(object.Kind(), TypeKind::kObject);
  EXPECT_STREQ(object.KindName(), "Object");
  EXPECT_TRUE(object.HasParameters());
  EXPECT_EQ(object.AttributeTypes().size(), 2u);
  EXPECT_EQ(object.OptionalAttributes(), std::set<std::string>{"b"});
  EXPECT_FALSE(ObjectKind().HasParameters());
  // ElementType returns a reference, and the temporary List that provides it lives until the end
  // of this full expression. Keeping that reference in a variable past the statement would not be
  // covered by this.
  EXPECT_TRUE(List(StringType()).ElementType().Equal(StringType()));
  EXPECT_EQ(Tuple({BoolType(), BoolType()}).ElementTypes().size(), 2u);
  EXPECT_TRUE(NumberType().IsPrimitive());
  EXPECT_FALSE(Type().IsValid());
}

}  // namespace
}  // namespace ovtypes
