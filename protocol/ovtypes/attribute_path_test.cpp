/*
 * Pins down how paths print, grow, compare and attach themselves to errors, and how the error and
 * diff records built on them compare. Most cases check exact text, so a change to a step's text
 * form shows up in several tests at once. Absent paths and absent errors are covered next to
 * present ones, since each comparison has its own rule for them.
 */
#include "protocol/ovtypes/attribute_path.h"

#include <gtest/gtest.h>

#include "protocol/ovtypes/attribute_path_error.h"
#include "protocol/ovtypes/payload.h"
#include "protocol/ovtypes/value_diff.h"

namespace ovtypes {
namespace {

// The cases include the quote in k"ey, which must come out unescaped, and a negative index, which
// a path accepts and prints without a range check.
TEST(AttributePathTest, TextForms) {
  const struct {
    AttributePath path;
    std::string want;
  } cases[] = {
      {AttributePath(), ""},
      {AttributePath().WithAttributeName("a").WithElementKeyInt(1),
       "AttributeName(\"a\").ElementKeyInt(1)"},
      {AttributePath().WithElementKeyString("k\"ey"), "ElementKeyString(\"k\"ey\")"},
      {AttributePath().WithElementKeyInt(-3), "ElementKeyInt(-3)"},
      {AttributePath().WithElementKeyValue(NewValue(StringType(), "v")),
       "ElementKeyValue(ovtypes.String<\"v\">)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.path.String(), c.want);
  }
}

// Two paths grow from the same base; if they shared its step list, the second would disturb the
// first or lengthen the base.
TEST(AttributePathTest, WithLeavesTheReceiverAlone) {
  const AttributePath base = AttributePath().WithAttributeName("a");
  const AttributePath left = base.WithElementKeyInt(0);
  const AttributePath right = base.WithElementKeyInt(1);
  EXPECT_EQ(base.size(), 1u);
  EXPECT_EQ(left.String(), "AttributeName(\"a\").ElementKeyInt(0)");
  EXPECT_EQ(right.String(), "AttributeName(\"a\").ElementKeyInt(1)");
}

TEST(AttributePathTest, StepAccessors) {
  const AttributePath path = AttributePath().WithAttributeName("a").WithElementKeyString("k");
  // ASSERT rather than EXPECT, because the next line dereferences the optional.
  ASSERT_TRUE(path.NextStep().has_value());
  EXPECT_EQ(path.NextStep()->String(), "AttributeName(\"a\")");
  EXPECT_EQ(path.LastStep()->String(), "ElementKeyString(\"k\")");
  ASSERT_TRUE(path.WithoutLastStep().has_value());
  // Dropping the last of two steps leaves the first, so the result prints like NextStep.
  EXPECT_EQ(path.WithoutLastStep()->String(), "AttributeName(\"a\")");
  EXPECT_FALSE(AttributePath().WithoutLastStep().has_value());
  EXPECT_FALSE(AttributePath().LastStep().has_value());
  EXPECT_FALSE(AttributePath().NextStep().has_value());
  EXPECT_STREQ(path.LastStep()->TypeName(), "ovtypes.ElementKeyString");
}

// The pairs differ in kind, name, length or value. Index 1 against index 1 followed by another 1
// shows that a shared prefix isn't enough, and the number made from 1 must equal the one made from
// 1.0.
TEST(AttributePathTest, Equal) {
  const Value one = NewValue(NumberType(), 1);
  const struct {
    std::optional<AttributePath> a, b;
    bool want;
  } cases[] = {
      {std::nullopt, std::nullopt, true},
      {std::nullopt, AttributePath(), true},
      {AttributePath().WithAttributeName("a"), AttributePath().WithAttributeName("a"), true},
      {AttributePath().WithAttributeName("a"), AttributePath().WithElementKeyString("a"), false},
      {AttributePath().WithAttributeName("a"), AttributePath().WithAttributeName("b"), false},
      {AttributePath().WithElementKeyInt(1),
       AttributePath().WithElementKeyInt(1).WithElementKeyInt(1), false},
      {AttributePath().WithElementKeyValue(one),
       AttributePath().WithElementKeyValue(NewValue(NumberType(), 1.0)), true},
      {AttributePath().WithElementKeyValue(one),
       AttributePath().WithElementKeyValue(NewValue(NumberType(), 2)), false},
      {std::nullopt, AttributePath().WithElementKeyInt(0), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathsEqual(c.a, c.b), c.want);
    // Run with the sides swapped too, as equality must not depend on which path is absent or
    // shorter.
    EXPECT_EQ(PathsEqual(c.b, c.a), c.want);
  }
}

TEST(AttributePathTest, NewErrorKeepsTheInnermostPath) {
  const AttributePath inner = AttributePath().WithElementKeyInt(2);
  const AttributePath outer = AttributePath().WithAttributeName("a");
  const zestor::Error cause = zestor::Error::New("bad");
  const zestor::Error at_inner = inner.NewError(cause);
  EXPECT_EQ(at_inner.Message(), "ElementKeyInt(2): bad");
  // Adding the path must keep the cause reachable in the chain.
  EXPECT_TRUE(at_inner.Is(cause));
  const zestor::Error wrapped = zestor::Error::WrapPrefix("context", at_inner);
  // The same node means outer handed the error back untouched: the path error is found beneath the
  // "context" wrapper, so no second path is added.
  EXPECT_EQ(outer.NewError(wrapped).node(), wrapped.node());
  EXPECT_EQ(outer.NewErrorf("n=%d", 5).Message(), "AttributeName(\"a\"): n=5");
  // An empty path adds no prefix and no colon to the text.
  EXPECT_EQ(AttributePath().NewError(cause).Message(), "bad");
}

// Two separately created errors with the text "x" count as equal, so the comparison is by text,
// not identity.
TEST(AttributePathErrorTest, Equal) {
  const AttributePath path = AttributePath().WithAttributeName("a");
  const AttributePathError base(path, zestor::Error::New("x"));
  EXPECT_TRUE(base.Equal(AttributePathError(path, zestor::Error::New("x"))));
  EXPECT_FALSE(base.Equal(AttributePathError(path, zestor::Error::New("y"))));
  EXPECT_FALSE(base.Equal(AttributePathError(AttributePath(), zestor::Error::New("x"))));
  // One side wraps an error and the other none, which must be unequal.
  EXPECT_FALSE(base.Equal(AttributePathError(path, zestor::Error())));
  // An absent path matches the empty one, and two absent errors match each other.
  EXPECT_TRUE(AttributePathError(std::nullopt, zestor::Error())
                  .Equal(AttributePathError(AttributePath(), zestor::Error())));
  EXPECT_EQ(AttributePathError(std::nullopt, zestor::Error::New("x")).Message(), "x");
}

// Value2 is absent, so the text must show the "no value set" form. Each later line changes one
// part: Value1 missing, Value1 different, then the path.
TEST(ValueDiffRecordTest, TextAndEqual) {
  const ValueDiff diff{AttributePath().WithAttributeName("a"), NewValue(StringType(), "x"),
                       std::nullopt};
  EXPECT_EQ(diff.String(),
            "AttributeName(\"a\"): value1: ovtypes.String<\"x\">, value2: {no value set}");
  EXPECT_TRUE(diff.Equal(diff));
  EXPECT_FALSE(diff.Equal(ValueDiff{diff.Path, std::nullopt, std::nullopt}));
  EXPECT_FALSE(diff.Equal(ValueDiff{diff.Path, NewValue(StringType(), "y"), std::nullopt}));
  EXPECT_FALSE(diff.Equal(ValueDiff{AttributePath(), diff.Value1, std::nullopt}));
}

}  // namespace
}  // namespace ovtypes
