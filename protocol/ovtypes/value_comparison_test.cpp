#include <gtest/gtest.h>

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
Value StrSet(ValueList elements) { return NewValue(Set(StringType()), std::move(elements)); }

TEST(ValueEqualTest, Table) {
  const Type ab = Object({{"a", StringType()}, {"b", NumberType()}});
  const Type ab_optional = Object({{"a", StringType()}, {"b", NumberType()}}, {"b"});
  const ValueMap ab_payload{{"a", Str("x")}, {"b", Num(1)}};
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.Equal(c.b), c.want);
    EXPECT_EQ(c.b.Equal(c.a), c.want);
  }
}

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

  const zestor::Result<std::vector<ValueDiff>> kinds = Str("a").Diff(Num(1));
  ASSERT_FALSE(kinds.ok());
  EXPECT_EQ(kinds.error().Message(), "Can't diff values of different types");

  // Sets of different element kinds: looking up an element of one in the
  // other cannot compare them.
  const zestor::Result<std::vector<ValueDiff>> walking =
      StrSet({Str("a")}).Diff(NewValue(Set(NumberType()), ValueList{Num(1)}));
  ASSERT_FALSE(walking.ok());
  EXPECT_EQ(walking.error().Message(),
            "ElementKeyValue(ovtypes.Number<\"1\">): Error walking "
            "\"ElementKeyValue(ovtypes.Number<\\\"1\\\">)\": Can't diff values of different types");

  const zestor::Result<std::vector<ValueDiff>> none = Value().Diff(Value());
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace ovtypes
