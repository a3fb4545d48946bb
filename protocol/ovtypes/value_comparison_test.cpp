/*
 * Checks Value::Equal and Value::Diff from both ends: hand-written pairs and exact difference
 * texts first, then larger sets that reach the hash index of the comparison. Small builders make
 * the values, and DiffTexts turns a Diff result into strings so that order and wording are checked
 * together. The randomized tests work out the expected answer with a plain membership rule over
 * single elements, then hold Equal and Diff on the whole sets to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "common/text.h"
#include "protocol/ovtypes/payload.h"
#include "protocol/ovtypes/value.h"
#include "protocol/ovtypes/value_diff.h"

namespace ovtypes {
namespace {

using ValueList = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

Value Str(const std::string& s) { return NewValue(StringType(), s); }
Value Num(int64_t n) { return NewValue(NumberType(), n); }
Value StrList(ValueList elements) { return NewValue(List(StringType()), std::move(elements)); }
// Duplicates stay in the payload. The table relies on this: {a} and {a, a} contain each other's
// members and differ by count alone.
Value StrSet(ValueList elements) { return NewValue(Set(StringType()), std::move(elements)); }

TEST(ValueEqualTest, Table) {
  // The two object types differ just in whether b is optional. Equal compares full types before
  // looking at any payload, so the same payload under both types must still come out unequal.
  const Type ab = Object({{"a", StringType()}, {"b", NumberType()}});
  const Type ab_optional = Object({{"a", StringType()}, {"b", NumberType()}}, {"b"});
  const ValueMap ab_payload{{"a", Str("x")}, {"b", Num(1)}};
  // Each row is a pair with one expected answer. Several rows pin a single rule of the comparison:
  // null and unknown are different states, two unknowns are equal, a null list is not an empty
  // one, and dynamic values must hold the same kind of payload, so text 1 and number 1 differ.
  const struct {
    const char* name;
    Value a, b;
    bool want;
  } cases[] = {
      {"zero values", Value(), Value(), true},
      {"zero against typed", Value(), Str("a"), false},
      {"same text", Str("a"), Str("a"), true},
      {"different text", Str("a"), Str("b"), false},
      {"number precision does not count", Num(1), NewValue(NumberType(), *Number::Parse("1.0")),
       true},
      {"different numbers", Num(1), NewValue(NumberType(), 1.5), false},
      {"bools", NewValue(BoolType(), true), NewValue(BoolType(), false), false},
      {"null against unknown", NewValue(StringType(), nullptr),
       NewValue(StringType(), UnknownValue), false},
      {"two unknowns", NewValue(StringType(), UnknownValue), NewValue(StringType(), UnknownValue),
       true},
      {"two nulls", NewValue(List(StringType()), nullptr), NewValue(List(StringType()), nullptr),
       true},
      {"null against empty list", NewValue(List(StringType()), nullptr), StrList({}), false},
      {"different types", Str("1"), Num(1), false},
      {"sets in any order", StrSet({Str("a"), Str("b")}), StrSet({Str("b"), Str("a")}), true},
      {"sets with other members", StrSet({Str("a"), Str("b")}), StrSet({Str("a"), Str("c")}),
       false},
      {"sets of other sizes", StrSet({Str("a")}), StrSet({Str("a"), Str("a")}), false},
      {"lists in order", StrList({Str("a"), Str("b")}), StrList({Str("a"), Str("b")}), true},
      {"lists in other orders", StrList({Str("a"), Str("b")}), StrList({Str("b"), Str("a")}),
       false},
      {"lists of other lengths", StrList({Str("a")}), StrList({Str("a"), Str("b")}), false},
      {"objects", NewValue(ab, ab_payload), NewValue(ab, ab_payload), true},
      {"objects differing in optional set", NewValue(ab, ab_payload),
       NewValue(ab_optional, ab_payload), false},
      {"nested difference",
       NewValue(Map(List(StringType())), ValueMap{{"k", StrList({Str("a"), Str("b")})}}),
       NewValue(Map(List(StringType())), ValueMap{{"k", StrList({Str("a"), Str("c")})}}), false},
      {"map keys", NewValue(Map(NumberType()), ValueMap{{"a", Num(1)}}),
       NewValue(Map(NumberType()), ValueMap{{"b", Num(1)}}), false},
      {"unknown element against known", StrList({NewValue(StringType(), UnknownValue)}),
       StrList({Str("a")}), false},
      {"dynamic texts", NewValue(DynamicPseudoType(), "a"), NewValue(DynamicPseudoType(), "a"),
       true},
      {"dynamic texts differ", NewValue(DynamicPseudoType(), "a"),
       NewValue(DynamicPseudoType(), "b"), false},
      {"dynamic lists differ", NewValue(DynamicPseudoType(), ValueList{Str("a")}),
       NewValue(DynamicPseudoType(), ValueList{Num(1)}), false},
      {"dynamic text against number", NewValue(DynamicPseudoType(), "1"),
       NewValue(DynamicPseudoType(), 1), false},
  };
  // Both directions are tried because the comparison is not symmetric inside: it walks the second
  // value for missing spots, then the first for differing ones.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.Equal(c.b), c.want);
    EXPECT_EQ(c.b.Equal(c.a), c.want);
  }
}

// EXPECT_TRUE is used because ASSERT_TRUE can't appear in a function that returns a value. The
// test therefore goes on after a failure, and the second ok() check keeps it from reading a result
// that isn't there.
std::vector<std::string> DiffTexts(const Value& a, const Value& b) {
  const zestor::Result<std::vector<ValueDiff>> diffs = a.Diff(b);
  EXPECT_TRUE(diffs.ok()) << diffs.error().Message();
  std::vector<std::string> texts;
  if (diffs.ok()) {
    for (const ValueDiff& diff : *diffs) texts.push_back(diff.String());
  }
  return texts;
}

TEST(ValueDiffTest, CollectsEveryDifference) {
  const Type type = Object({{"l", List(StringType())}, {"n", NumberType()}, {"s", StringType()}});
  const Value a = NewValue(
      type, ValueMap{{"l", StrList({Str("x"), Str("y")})}, {"n", Num(1)}, {"s", Str("same")}});
  const Value b =
      NewValue(type, ValueMap{{"l", StrList({Str("x")})}, {"n", Num(2)}, {"s", Str("same")}});
  // The lists have 2 and 1 elements, so the difference is recorded at the list itself and the walk
  // does not descend; that is why "y" has no entry of its own. The equal "s" gives nothing, and
  // the entries follow the ascending order of attribute names.
  EXPECT_EQ(
      DiffTexts(a, b),
      (std::vector<std::string>{
          "AttributeName(\"l\"): value1: ovtypes.List[ovtypes.String]<ovtypes.String<\"x\">, "
          "ovtypes.String<\"y\">>, value2: ovtypes.List[ovtypes.String]<ovtypes.String<\"x\">>",
          "AttributeName(\"n\"): value1: ovtypes.Number<\"1\">, value2: ovtypes.Number<\"2\">",
      }));
}

TEST(ValueDiffTest, MissingSpotsOnEitherSide) {
  const Type type = Map(List(StringType()));
  // Each map has one key, so the element counts match and the root adds no entry. The key only in
  // b comes first because the walk over b runs before the walk over a.
  const Value a = NewValue(type, ValueMap{{"only_a", StrList({Str("x")})}});
  const Value b = NewValue(type, ValueMap{{"only_b", StrList({Str("y")})}});
  // Spots only in b are listed without their children; spots only in a are
  // listed with every child.
  EXPECT_EQ(DiffTexts(a, b),
            (std::vector<std::string>{
                "ElementKeyString(\"only_b\"): value1: {no value set}, value2: "
                "ovtypes.List[ovtypes.String]<ovtypes.String<\"y\">>",
                "ElementKeyString(\"only_a\"): value1: "
                "ovtypes.List[ovtypes.String]<ovtypes.String<\"x\">>, value2: {no value set}",
                "ElementKeyString(\"only_a\").ElementKeyInt(0): value1: ovtypes.String<\"x\">, "
                "value2: {no value set}",
            }));
}

TEST(ValueDiffTest, KnownToUnknownDescends) {
  const Value a = StrList({Str("x")});
  const Value b = NewValue(List(StringType()), UnknownValue);
  // An unknown value ends the walk over b at once. In the walk over a the root is recorded, and
  // since a is the known side its children are visited too, each finding no counterpart under an
  // unknown value.
  EXPECT_EQ(DiffTexts(a, b),
            (std::vector<std::string>{
                ": value1: ovtypes.List[ovtypes.String]<ovtypes.String<\"x\">>, value2: "
                "ovtypes.List[ovtypes.String]<unknown>",
                "ElementKeyInt(0): value1: ovtypes.String<\"x\">, value2: {no value set}",
            }));
  // The other way round nothing is descended.
  EXPECT_EQ(DiffTexts(b, a).size(), 2u);  // b's element is missing in a, plus the root
}

TEST(ValueDiffTest, Errors) {
  const zestor::Result<std::vector<ValueDiff>> missing_type = Value().Diff(Str("a"));
  ASSERT_FALSE(missing_type.ok());
  EXPECT_EQ(missing_type.error().Message(), "cannot diff value missing type");

  // The kinds are checked before any walking, so this message carries no path.
  const zestor::Result<std::vector<ValueDiff>> kinds = Str("a").Diff(Num(1));
  ASSERT_FALSE(kinds.ok());
  EXPECT_EQ(kinds.error().Message(), "Can't diff values of different types");

  // Sets of different element kinds: looking up an element of one in the
  // other cannot compare them.
  const zestor::Result<std::vector<ValueDiff>> walking =
      StrSet({Str("a")}).Diff(NewValue(Set(NumberType()), ValueList{Num(1)}));
  // Both values are sets, so the check on the outer kinds passes and the failure comes from
  // comparing a number with a string during element lookup. The path names the number because the
  // second value is walked first and its element is the one being looked up.
  ASSERT_FALSE(walking.ok());
  EXPECT_EQ(walking.error().Message(),
            "ElementKeyValue(ovtypes.Number<\"1\">): Error walking "
            "\"ElementKeyValue(ovtypes.Number<\\\"1\\\">)\": Can't diff values of different types");

  // Two zero values count as equal before the missing-type check is reached, so the result is an
  // empty list, not an error.
  const zestor::Result<std::vector<ValueDiff>> none = Value().Diff(Value());
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace ovtypes

namespace ovtypes {
namespace {

// Sets large enough to be matched through the sorted index agree with the
// element-by-element rules.
TEST(ValueEqualTest, LargeSetsOfPrimitives) {
  // Twenty base members put every set above the 8 elements from which the index is used. Only the
  // base members are reversed; the extras follow them in the order given.
  const auto numbers = [](std::vector<Value> extra, bool reversed) {
    std::vector<Value> elements;
    for (int i = 0; i < 20; ++i) elements.push_back(Num(reversed ? 19 - i : i));
    for (Value& v : extra) elements.push_back(std::move(v));
    return NewValue(Set(NumberType()), std::move(elements));
  };
  const Value null_number = NewValue(NumberType(), nullptr);
  const Value unknown_number = NewValue(NumberType(), UnknownValue);
  // The index compares only elements whose hashes match, so finding 1.0 among plain integers
  // requires that numbers equal at different precisions also hash alike.
  const Value precise_one = NewValue(NumberType(), *Number::Parse("1.0"));
  const struct {
    const char* name;
    Value a, b;
    bool want;
  } cases[] = {
      {"same members, other order", numbers({}, false), numbers({}, true), true},
      {"null and unknown members", numbers({null_number, unknown_number}, false),
       numbers({unknown_number, null_number}, true), true},
      {"null against unknown member", numbers({null_number}, false),
       numbers({unknown_number}, true), false},
      {"precision does not count", numbers({Num(1)}, false), numbers({precise_one}, true), true},
      {"one member differs", numbers({Num(100)}, false), numbers({Num(101)}, true), false},
      // Equal counts and mutual membership make sets with duplicates equal.
      {"duplicates", numbers({Num(1), Num(1)}, false), numbers({Num(1), Num(2)}, true), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.Equal(c.b), c.want);
    EXPECT_EQ(c.b.Equal(c.a), c.want);
    // Diff runs the same walks without stopping at the first difference, so its list must be empty
    // exactly when Equal answers true.
    const zestor::Result<std::vector<ValueDiff>> diffs = c.a.Diff(c.b);
    ASSERT_TRUE(diffs.ok()) << diffs.error().Message();
    EXPECT_EQ(diffs->empty(), c.want);
  }
}

TEST(ValueDiffTest, LargeSetMemberMissing) {
  std::vector<Value> a_elements;
  std::vector<Value> b_elements;
  for (int i = 0; i < 10; ++i) {
    a_elements.push_back(Str(zestor::Format("s%d", i)));
    // Index 3 gives s99 in place of s3, so both sets keep ten members and the root's count check
    // finds nothing. A set element is identified by its own value, so the change appears as two
    // missing members, the one from b first, and not as one altered element.
    b_elements.push_back(Str(zestor::Format("s%d", i == 3 ? 99 : i)));
  }
  const Value a = StrSet(a_elements);
  const Value b = StrSet(b_elements);
  EXPECT_EQ(DiffTexts(a, b),
            (std::vector<std::string>{
                "ElementKeyValue(ovtypes.String<\"s99\">): value1: {no value set}, value2: "
                "ovtypes.String<\"s99\">",
                "ElementKeyValue(ovtypes.String<\"s3\">): value1: ovtypes.String<\"s3\">, value2: "
                "{no value set}",
            }));
}

// Sets nested in sets are compared once per level, not again in every walk.
TEST(ValueEqualTest, DeeplyNestedSets) {
  // Every level wraps copies of one value, and those copies share a payload. The comparison
  // remembers results by payload address, so the second copy is answered from memory; without
  // that, two copies per level would double the work 200 times over.
  const auto nested = [](const std::string& leaf, size_t copies) {
    Value v = Str(leaf);
    for (int depth = 0; depth < 200; ++depth) {
      v = NewValue(Set(v.Type()), std::vector<Value>(copies, v));
    }
    return v;
  };
  // Two copies of the same element at every level: a tree of 2^200 spots
  // that share their parts.
  EXPECT_TRUE(nested("x", 2).Equal(nested("x", 2)));
  // Unequal results have to be remembered as well: after the first copy fails to match, the lookup
  // goes on to the second copy at every level.
  EXPECT_FALSE(nested("x", 2).Equal(nested("y", 2)));
  // Diff lists the spots themselves, so it gets one element per level.
  const zestor::Result<std::vector<ValueDiff>> diffs = nested("x", 1).Diff(nested("y", 1));
  ASSERT_TRUE(diffs.ok());
  // The outermost element missing on either side, then each of the first
  // side's 200 spots below it.
  EXPECT_EQ(diffs->size(), 201u);
}

}  // namespace
}  // namespace ovtypes

namespace ovtypes {
namespace {

// Big sets of primitives are matched through a sorted index; the answers must
// be those of the element-by-element rule: equal counts and every element of
// each set equal to some element of the other.
TEST(ValueEqualTest, IndexedSetsAgreeWithTheElementRule) {
  // A fixed seed makes std::mt19937 give the same numbers on each run, so a failing round can be
  // repeated.
  std::mt19937 random(20261220);
  const auto element = [&]() {
    // Under equality just six different values can come out: null, unknown and 0 to 3. A set of at
    // least 8 must therefore contain duplicates, and matches between two sets are frequent.
    switch (random() % 6) {
      case 0:
        return NewValue(NumberType(), nullptr);
      case 1:
        return NewValue(NumberType(), UnknownValue);
      case 2:  // the same small integers at another precision
        return NewValue(NumberType(), *Number::Parse(std::to_string(random() % 4) + ".0"));
      default:
        return Num(static_cast<int64_t>(random() % 4));
    }
  };
  // This compares single numbers, so neither the set lookup nor its index takes part, and the
  // expected answer is independent of the code being checked.
  const auto contains = [](const std::vector<Value>& set, const Value& wanted) {
    return std::any_of(set.begin(), set.end(), [&](const Value& v) { return v.Equal(wanted); });
  };
  for (int round = 0; round < 300; ++round) {
    // Sizes run from 8 to 11, starting at the smallest set the index accepts. The two sizes are
    // drawn separately, so rounds with unequal counts occur as well.
    std::vector<Value> a(8 + random() % 4);
    std::vector<Value> b(8 + random() % 4);
    for (Value& v : a) v = element();
    for (Value& v : b) v = element();
    // Membership is required in both directions, but how often a member occurs does not matter:
    // with equal counts, {1, 1, 2} and {1, 2, 2} would satisfy the rule.
    bool want = a.size() == b.size();
    for (const Value& v : a) want = want && contains(b, v);
    for (const Value& v : b) want = want && contains(a, v);
    const Value set_a = NewValue(Set(NumberType()), a);
    const Value set_b = NewValue(Set(NumberType()), b);
    SCOPED_TRACE(set_a.String() + " vs " + set_b.String());
    EXPECT_EQ(set_a.Equal(set_b), want);
    const zestor::Result<std::vector<ValueDiff>> diffs = set_a.Diff(set_b);
    ASSERT_TRUE(diffs.ok());
    EXPECT_EQ(diffs->empty(), want);
  }
}

}  // namespace
}  // namespace ovtypes

namespace ovtypes {
namespace {

// The same for sets of composite values, matched through their content hash.
// Equal elements are built anew (numbers at another precision, inner sets in
// another order) so that equality, not identity, has to be found.
TEST(ValueEqualTest, IndexedSetsOfCompositesAgreeWithTheElementRule) {
  // A recipe describes an element apart from its representation, so one recipe can be built twice
  // into values that are equal but share no composite payload.
  struct Recipe {
    bool null;
    int number;  // -1: unknown
    std::vector<std::string> strings;
  };
  const Type pair = Object({{"n", NumberType()}, {"s", Set(StringType())}});
  // The variant form changes only what equality ignores: number 1 becomes 1.0 and the strings x, y
  // are inserted as y, x.
  const auto build = [&](const Recipe& r, bool variant) {
    // A null recipe ignores its number and strings, so any two null recipes build equal values.
    if (r.null) return NewValue(pair, nullptr);
    const Value n = r.number < 0 ? NewValue(NumberType(), UnknownValue)
                    : variant
                        ? NewValue(NumberType(), *Number::Parse(zestor::Format("%d.0", r.number)))
                        : Num(r.number);
    std::vector<Value> strings;
    for (const std::string& text : r.strings) strings.push_back(Str(text));
    if (variant) std::reverse(strings.begin(), strings.end());
    return NewValue(pair, ValueMap{{"n", n}, {"s", NewValue(Set(StringType()), strings)}});
  };
  std::mt19937 random(7);
  const auto recipe = [&]() {
    // The number ranges from -1 to 2, and about one recipe in eight is null.
    Recipe r{random() % 8 == 0, static_cast<int>(random() % 4) - 1, {}};
    if (random() % 2) r.strings = {"x", "y"};
    return r;
  };
  const auto contains = [](const std::vector<Value>& set, const Value& wanted) {
    return std::any_of(set.begin(), set.end(), [&](const Value& v) { return v.Equal(wanted); });
  };
  int equal_rounds = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<Recipe> recipes(8 + random() % 2);
    for (Recipe& r : recipes) r = recipe();
    std::vector<Value> a;
    std::vector<Value> b;
    for (const Recipe& r : recipes) a.push_back(build(r, false));
    // About one element in twelve is built from a fresh recipe. That recipe may happen to equal
    // another member, so the expected answer is computed below and not inferred from the
    // replacement.
    for (const Recipe& r : recipes) b.push_back(build(random() % 12 ? r : recipe(), true));
    // Dropping an element makes the counts differ, so such a round must be unequal. When it leaves
    // 7 elements in b, lookups there scan the set while lookups in a still use the index.
    if (random() % 4 == 0) b.pop_back();
    // Shuffling keeps equal elements from lining up by position. The resulting order can vary
    // between standard libraries even with the same seed.
    std::shuffle(b.begin(), b.end(), random);
    bool want = a.size() == b.size();
    for (const Value& v : a) want = want && contains(b, v);
    for (const Value& v : b) want = want && contains(a, v);
    // The bool adds 1 for a round expected to be equal and 0 otherwise.
    equal_rounds += want;
    const Value set_a = NewValue(Set(pair), a);
    const Value set_b = NewValue(Set(pair), b);
    SCOPED_TRACE(set_a.String() + " vs " + set_b.String());
    EXPECT_EQ(set_a.Equal(set_b), want);
    const zestor::Result<std::vector<ValueDiff>> diffs = set_a.Diff(set_b);
    ASSERT_TRUE(diffs.ok());
    EXPECT_EQ(diffs->empty(), want);
  }
  EXPECT_GT(equal_rounds, 30);  // the rounds cover both answers
  EXPECT_LT(equal_rounds, 270);
}

}  // namespace
}  // namespace ovtypes
