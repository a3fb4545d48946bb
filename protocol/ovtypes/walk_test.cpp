/*
 * Tests both walks on one sample object holding a map, a set and a tuple, so the different kinds
 * of step appear in the paths. The Walk tests record or count callback calls, which shows the
 * visiting order and where descent ends. The path tests check the three parts of the outcome
 * together: the spot reached, the steps left over and the error. Results come back in a std::any,
 * so the tests must cast to the exact type stored.
 */
#include "protocol/ovtypes/walk.h"

#include <gtest/gtest.h>

#include "protocol/ovtypes/attribute_path_error.h"
#include "protocol/ovtypes/errors.h"
#include "protocol/ovtypes/payload.h"

namespace ovtypes {
namespace {

using ValueList = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

Value Str(const std::string& s) { return NewValue(StringType(), s); }

// The map is written with b before a, but std::map stores a first, and the expected visiting order
// and first error path depend on that. Including the root, the sample has eight spots: three
// attributes and four elements below them.
Value Sample() {
  const Type type =
      Object({{"m", Map(StringType())}, {"s", Set(StringType())}, {"t", Tuple({StringType()})}});
  return NewValue(
      type, ValueMap{{"m", NewValue(Map(StringType()), ValueMap{{"b", Str("1")}, {"a", Str("2")}})},
                     {"s", NewValue(Set(StringType()), ValueList{Str("z")})},
                     {"t", NewValue(Tuple({StringType()}), ValueList{Str("x")})}});
}

TEST(WalkTest, VisitsDepthFirstWithPaths) {
  std::vector<std::string> seen;
  const zestor::Error error = Walk(Sample(), [&](const AttributePath& path, const Value&) {
    seen.push_back(path.String());
    return zestor::Result<bool>(true);
  });
  ASSERT_FALSE(error) << error.Message();
  // The empty text is the root's path. A parent comes before its children, and a branch is
  // finished before the next attribute begins.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "",
                      "AttributeName(\"m\")",
                      "AttributeName(\"m\").ElementKeyString(\"a\")",
                      "AttributeName(\"m\").ElementKeyString(\"b\")",
                      "AttributeName(\"s\")",
                      "AttributeName(\"s\").ElementKeyValue(ovtypes.String<\"z\">)",
                      "AttributeName(\"t\")",
                      "AttributeName(\"t\").ElementKeyInt(0)",
                  }));
}

TEST(WalkTest, CallbackControlsDescentAndStop) {
  int visits = 0;
  ASSERT_FALSE(Walk(Sample(), [&](const AttributePath& path, const Value&) {
    ++visits;
    // The root's empty path answers true and the attributes answer false, so the elements inside
    // them are not visited.
    return zestor::Result<bool>(path.empty());  // only the root's children
  }));
  // The root plus the attributes m, s and t.
  EXPECT_EQ(visits, 4);

  visits = 0;
  const zestor::Error stopped = Walk(Sample(), [&](const AttributePath&, const Value&) {
    // The third visit is the map element a, two levels down, so the stop has to pass up through
    // the map and the object.
    if (++visits == 3) return zestor::Result<bool>(ErrStopWalking());
    return zestor::Result<bool>(true);
  });
  // A stop counts as success for the caller, and the unchanged count shows that no sibling was
  // visited after it.
  EXPECT_FALSE(stopped) << stopped.Message();
  EXPECT_EQ(visits, 3);
}

TEST(WalkTest, CallbackErrorsCarryThePath) {
  const zestor::Error cause = zestor::Error::New("nope");
  const zestor::Error error = Walk(Sample(), [&](const AttributePath& path, const Value&) {
    // The first path of two steps is the map element a, so the error arises there and no later
    // element gets its turn.
    if (path.size() == 2) return zestor::Result<bool>(cause);
    return zestor::Result<bool>(true);
  });
  // The path appears once, although the error passed up through two outer levels that could each
  // have added their own.
  EXPECT_EQ(error.Message(), "AttributeName(\"m\").ElementKeyString(\"a\"): nope");
  // Adding the path must keep the original error findable, so callers can still test for the
  // cause.
  EXPECT_TRUE(error.Is(cause));
}

TEST(WalkTest, NullAndUnknownAreNotDescended) {
  for (const Value& v :
       {NewValue(List(StringType()), nullptr), NewValue(List(StringType()), UnknownValue)}) {
    int visits = 0;
    ASSERT_FALSE(Walk(v, [&](const AttributePath&, const Value&) {
      ++visits;
      // The callback asks for the children, so a count of one shows that the value's state alone
      // prevents the descent.
      return zestor::Result<bool>(true);
    }));
    EXPECT_EQ(visits, 1);
  }
}

class Doubler final : public AttributePathStepper {
 public:
  zestor::Result<std::any> ApplyOrvane5AttributePathStep(
      const AttributePathStep& step) const override {
    const auto* index = step.As<ElementKeyInt>();
    if (index == nullptr) return ErrInvalidStep();
    // The doubled index is returned inside a list of one element, so a further step can be taken
    // from the stepper's result.
    return std::any(AnyList{std::any(index->index * 2)});
  }
};

TEST(WalkAttributePathTest, FollowsValuesTypesAndGenericContainers) {
  // Key b leads to the text 1, as the sample pairs them.
  const AttributePathWalk value_walk =
      WalkAttributePath(Sample(), AttributePath().WithAttributeName("m").WithElementKeyString("b"));
  ASSERT_FALSE(value_walk.error) << value_walk.error.Message();
  EXPECT_TRUE(std::any_cast<Value>(value_walk.result).Equal(Str("1")));
  EXPECT_TRUE(value_walk.remaining.empty());

  const AttributePathWalk type_walk = WalkAttributePath(
      Sample().Type(), AttributePath().WithAttributeName("t").WithElementKeyInt(0));
  ASSERT_FALSE(type_walk.error);
  EXPECT_TRUE(std::any_cast<Type>(type_walk.result).Equal(StringType()));

  const AnyMap generic{{"list", std::any(AnyList{std::any(std::string("first"))})}};
  const AttributePathWalk generic_walk =
      WalkAttributePath(generic, AttributePath().WithElementKeyString("list").WithElementKeyInt(0));
  ASSERT_FALSE(generic_walk.error);
  EXPECT_EQ(std::any_cast<std::string>(generic_walk.result), "first");

  const auto doubler = std::make_shared<const Doubler>();
  // The explicit conversion to the base pointer matters, because std::any would otherwise store
  // the Doubler pointer type and the walk would not recognise it.
  const AttributePathWalk stepper_walk =
      WalkAttributePath(std::shared_ptr<const AttributePathStepper>(doubler),
                        AttributePath().WithElementKeyInt(21).WithElementKeyInt(0));
  ASSERT_FALSE(stepper_walk.error);
  EXPECT_EQ(std::any_cast<int64_t>(stepper_walk.result), 42);
}

TEST(WalkAttributePathTest, FailedStepReturnsTheSpotBeforeIt) {
  const AttributePath path =
      AttributePath().WithAttributeName("m").WithElementKeyString("missing").WithElementKeyInt(0);
  // The step to m succeeds and the missing key fails, so the result is the map itself. The failed
  // step and the untried one after it both remain.
  const AttributePathWalk walk = WalkAttributePath(Sample(), path);
  EXPECT_TRUE(walk.error.Is(ErrInvalidStep()));
  EXPECT_EQ(walk.remaining.String(), "ElementKeyString(\"missing\").ElementKeyInt(0)");
  EXPECT_TRUE(std::any_cast<Value>(walk.result).Type().Equal(Map(StringType())));

  // An int cannot be stepped into, so the first step fails and remains.
  const AttributePathWalk not_stepper =
      WalkAttributePath(std::any(42), AttributePath().WithElementKeyInt(0));
  EXPECT_TRUE(not_stepper.error.Is(ErrNotAttributePathStepper()));
  EXPECT_EQ(not_stepper.error.Message(), "doesn't fill ovtypes.AttributePathStepper interface");
  EXPECT_EQ(not_stepper.remaining.size(), 1u);

  // The same int is accepted when the path is empty, since the start's kind is examined just when
  // a step is taken.
  const AttributePathWalk empty = WalkAttributePath(std::any(42), AttributePath());
  EXPECT_FALSE(empty.error);
  EXPECT_EQ(std::any_cast<int>(empty.result), 42);
}

}  // namespace
}  // namespace ovtypes
