/*
 * Tests the construction of values from a type and a payload, mostly as tables of cases run
 * through the checked form. Refusals are compared by their full message, so a change of wording,
 * of the order of accepted kinds or of the order of checks shows up here. Accepted payloads are
 * read back for their type, null state or contents. The unchecked form builds the inputs and has a
 * death test of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "protocol/ovtypes/attribute_path_error.h"
#include "protocol/ovtypes/payload.h"
#include "protocol/ovtypes/value_creator.h"

namespace ovtypes {
namespace {

// These helpers use the form that panics, so a broken setup stops the program instead of handing
// an invalid element to a test.
Value Str(const std::string& s) { return NewValue(StringType(), s); }
Value Num(int64_t n) { return NewValue(NumberType(), n); }

// Has to match the order and the joining of NumberKinds and JoinKinds exactly, including the comma
// before the last "or".
constexpr const char* kNumberKinds =
    "ovtypes.Number, std::optional<ovtypes.Number>, int8_t, std::optional<int8_t>, int16_t, "
    "std::optional<int16_t>, int32_t, std::optional<int32_t>, int64_t, std::optional<int64_t>, "
    "long long, std::optional<long long>, uint8_t, std::optional<uint8_t>, uint16_t, "
    "std::optional<uint16_t>, uint32_t, std::optional<uint32_t>, uint64_t, "
    "std::optional<uint64_t>, unsigned long long, std::optional<unsigned long long>, double, "
    "or std::optional<double>";

// The literal 5 is an int and is named int32_t. The empty std::optional<int64_t> shows that the
// kind is checked before absence: it is refused for a String instead of becoming null.
TEST(NewValueTest, RejectsPayloadsOfTheWrongKind) {
  const struct {
    Type type;
    Payload payload;
    std::string want;
  } cases[] = {
      {StringType(), 5,
       "ovtypes.NewValue can't use int32_t as a ovtypes.String; expected types are: std::string "
       "or std::optional<std::string>"},
      {StringType(), std::optional<int64_t>(),
       "ovtypes.NewValue can't use std::optional<int64_t> as a ovtypes.String; expected types "
       "are: std::string or std::optional<std::string>"},
      {BoolType(), "true",
       "ovtypes.NewValue can't use std::string as a ovtypes.Bool; expected types are: bool or "
       "std::optional<bool>"},
      {NumberType(), true,
       std::string("ovtypes.NewValue can't use bool as a ovtypes.Number; expected types are: ") +
           kNumberKinds},
      {List(StringType()), std::map<std::string, Value>{},
       "ovtypes.NewValue can't use std::map<std::string, ovtypes.Value> as a ovtypes.List; "
       "expected types are: std::vector<ovtypes.Value>"},
      {Object({}), std::vector<Value>{},
       "ovtypes.NewValue can't use std::vector<ovtypes.Value> as a ovtypes.Object; expected types "
       "are: std::map<std::string, ovtypes.Value>"},
      {Tuple({}), std::map<std::string, Value>{},
       "ovtypes.NewValue can't use std::map<std::string, ovtypes.Value> as a ovtypes.Tuple; "
       "expected types are: std::vector<ovtypes.Value>"},
  };
  for (const auto& c : cases) {
    // Each case is const, so the payload is copied and the table stays intact while the callee
    // moves from its own copy.
    const zestor::Result<Value> got = NewValueChecked(c.type, c.payload);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().Message(), c.want);
  }
}

// Covers both failures of a collection: an element that does not fit the declared type, reported
// with its path, and elements that fit a dynamic type but differ from one another, reported
// without a path.
TEST(NewValueTest, CompositeChecks) {
  // The two types differ only in whether b may be left out, so the same map {a} is accepted for
  // this one and refused for the next. The expected texts print both types alike, as messages drop
  // the optional marks.
  const Type ab_optional_b = Object({{"a", StringType()}, {"b", NumberType()}}, {"b"});
  const Type ab = Object({{"a", StringType()}, {"b", NumberType()}});
  const struct {
    const char* name;
    Type type;
    Payload payload;
    std::string want;  // empty: accepted
  } cases[] = {
      {"list element of another type", List(StringType()), std::vector<Value>{Str("a"), Num(1)},
       "ElementKeyInt(1): can't use ovtypes.Number as ovtypes.String"},
      {"dynamic list of mixed elements", List(DynamicPseudoType()),
       std::vector<Value>{Str("a"), Num(1)},
       "lists must only contain one type of element, saw ovtypes.String and ovtypes.Number"},
      {"set element of another type", Set(NumberType()), std::vector<Value>{Num(1), Str("x")},
       "ElementKeyValue(ovtypes.String<\"x\">): can't use ovtypes.String as ovtypes.Number"},
      {"dynamic set of mixed elements", Set(DynamicPseudoType()),
       std::vector<Value>{Num(1), Str("x")},
       "sets must only contain one type of element, saw ovtypes.Number and ovtypes.String"},
      {"map element of another type", Map(StringType()),
       std::map<std::string, Value>{{"b", Str("x")}, {"a", Num(2)}},
       "ElementKeyString(\"a\"): can't use ovtypes.Number as ovtypes.String"},
      {"dynamic map compared with the first key", Map(DynamicPseudoType()),
       std::map<std::string, Value>{{"b", Str("x")}, {"a", Num(2)}},
       "maps must only contain one type of element, saw ovtypes.Number and ovtypes.String"},
      {"tuple length", Tuple({StringType(), NumberType()}), std::vector<Value>{Str("a")},
       "can't create a ovtypes.Value with 1 elements, type ovtypes.Tuple[ovtypes.String, "
       "ovtypes.Number] requires 2 elements"},
      {"tuple element", Tuple({StringType(), NumberType()}), std::vector<Value>{Str("a"), Str("b")},
       "ElementKeyInt(1): can't use ovtypes.String as ovtypes.Number"},
      {"tuple kind pattern takes anything", TupleKind(), std::vector<Value>{Str("a"), Num(1)}, ""},
      {"optional attribute left out", ab_optional_b, std::map<std::string, Value>{{"a", Str("x")}},
       ""},
      {"required attribute left out", ab, std::map<std::string, Value>{{"a", Str("x")}},
       "can't create a ovtypes.Value of type ovtypes.Object[\"a\":ovtypes.String, "
       "\"b\":ovtypes.Number], required attribute \"b\" not set"},
      {"extra key", ab_optional_b, std::map<std::string, Value>{{"a", Str("x")}, {"c", Str("y")}},
       "can't set a value on \"c\" in ovtypes.NewValue, key not part of the object type "
       "ovtypes.Object[\"a\":ovtypes.String, \"b\":ovtypes.Number]"},
      {"attribute without type", ab, std::map<std::string, Value>{{"a", Str("x")}, {"b", Value()}},
       "AttributeName(\"b\"): missing value type"},
      {"attribute of another type", ab,
       std::map<std::string, Value>{{"a", Str("x")}, {"b", Str("y")}},
       "AttributeName(\"b\"): can't use ovtypes.String as ovtypes.Number"},
      {"list element without type", List(StringType()), std::vector<Value>{Value()},
       "ElementKeyInt(0): missing value type"},
      {"list kind pattern", ListKind(), std::vector<Value>{},
       "ovtypes.NewValue can't create a value of ovtypes.List without an element type"},
      {"number NaN", NumberType(), std::numeric_limits<double>::quiet_NaN(),
       "ovtypes.NewValue can't use NaN as a ovtypes.Number"},
      {"dynamic NaN", DynamicPseudoType(), std::numeric_limits<double>::quiet_NaN(),
       "ovtypes.NewValue can't use NaN as a ovtypes.DynamicPseudoType"},
  };
  for (const auto& c : cases) {
    // Adds the case's name to a failure, as all cases share the same assertions.
    SCOPED_TRACE(c.name);
    const zestor::Result<Value> got = NewValueChecked(c.type, c.payload);
    // An empty expected message marks a case that must succeed. The error is read only if the
    // expectation fails.
    if (c.want.empty()) {
      EXPECT_TRUE(got.ok()) << got.error().Message();
    } else {
      // Has to be an ASSERT, since the next line reads an error that exists only in a failed
      // result.
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error().Message(), c.want);
    }
  }
}

// The message alone would not show that the path is kept as data, so this looks into the error
// object behind it.
TEST(NewValueTest, PathErrorsCarryThePath) {
  const zestor::Result<Value> got =
      NewValueChecked(List(StringType()), std::vector<Value>{Str("a"), Num(1)});
  ASSERT_FALSE(got.ok());
  const AttributePathError* path_error = got.error().As<AttributePathError>();
  // Stops the test here if the error is of another type, before the pointer is used.
  ASSERT_NE(path_error, nullptr);
  ASSERT_TRUE(path_error->Path().has_value());
  // Index 1 is the Number; the String at index 0 fits.
  EXPECT_TRUE(path_error->Path()->Equal(AttributePath().WithElementKeyInt(1)));
  // The wrapped error holds only the reason; the path prefix belongs to the outer message.
  EXPECT_EQ(path_error->Unwrap().Message(), "can't use ovtypes.Number as ovtypes.String");
}

// The plain form of the type serves messages only; the value itself must keep the set of optional
// attributes.
TEST(NewValueTest, ObjectKeepsOptionalAttributes) {
  const Type type = Object({{"a", StringType()}, {"b", NumberType()}}, {"b"});
  const Value v = NewValue(type, std::map<std::string, Value>{{"a", Str("x")}});
  EXPECT_TRUE(v.Type().Equal(type));
  // Checked separately, so that the test does not depend on whether Equal takes optional
  // attributes into account.
  EXPECT_EQ(v.Type().OptionalAttributes(), std::set<std::string>{"b"});
}

TEST(NewValueTest, NestedObjectsWithOptionalAttributesDoNotStop) {
  // A list of lists of an object type with optional attributes: the element
  // types are Equal, so usability never asks the optional object.
  const Type object = Object({{"a", StringType()}}, {"a"});
  // The element's type lacks the optional mark that the list's element type has, and it is still
  // usable there. NewValue would panic otherwise.
  const Value inner = NewValue(
      List(object), std::vector<Value>{NewValue(Object({{"a", StringType()}}),
                                                std::map<std::string, Value>{{"a", Str("x")}})});
  EXPECT_TRUE(NewValueChecked(List(List(object)), std::vector<Value>{inner}).ok());
  // Where the question cannot be avoided, the checked construction reports it.
  const Value odd = NewValue(Object({{"a", StringType()}}, {"a"}), std::map<std::string, Value>{});
  // The wanted attribute is dynamic while the element has a String, so the types are not equal and
  // the object with optional attributes has to be asked. The answer is an error at index 0, not a
  // panic.
  const zestor::Result<Value> got =
      NewValueChecked(List(Object({{"a", DynamicPseudoType()}})), std::vector<Value>{odd});
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Message(),
            "ElementKeyInt(0): Objects with OptionalAttributes cannot be used.");
}

// Empty optionals and a null C string must give the same null value as nullptr, provided that
// their kind fits the type.
TEST(NewValueTest, NullUnknownAndAbsentPayloads) {
  const struct {
    Type type;
    Payload payload;
    bool null;
  } cases[] = {
      {StringType(), nullptr, true},
      {List(StringType()), nullptr, true},
      {Object({{"a", StringType()}}), UnknownValue, false},
      {StringType(), std::optional<std::string>(), true},
      {StringType(), static_cast<const char*>(nullptr), true},
      {NumberType(), std::optional<uint8_t>(), true},
      {NumberType(), std::optional<Number>(), true},
      {BoolType(), std::optional<bool>(), true},
      {DynamicPseudoType(), std::optional<double>(), true},
  };
  for (const auto& c : cases) {
    const zestor::Result<Value> got = NewValueChecked(c.type, c.payload);
    ASSERT_TRUE(got.ok()) << got.error().Message();
    EXPECT_EQ(got->IsNull(), c.null);
    // A null is known and an unknown value is not null, so in this table both queries have the
    // same expected answer.
    EXPECT_EQ(got->IsKnown(), c.null);
    // A null or unknown value still carries the full type it was made with.
    EXPECT_TRUE(got->Type().Equal(c.type));
  }
}

// Covers the limits of the integer types, where a detour through double would lose digits: the
// largest uint64_t needs 64 bits, and a double has 53.
TEST(NewValueTest, NumbersConvertExactly) {
  const struct {
    Payload payload;
    Number want;
    unsigned precision;
  } cases[] = {
      {int8_t{-128}, Number::FromInt64(-128), 64},
      {std::numeric_limits<int64_t>::min(), Number::FromInt64(std::numeric_limits<int64_t>::min()),
       64},
      {std::numeric_limits<uint64_t>::max(),
       Number::FromUint64(std::numeric_limits<uint64_t>::max()), 64},
      {std::optional<unsigned long long>(7ULL), Number::FromUint64(7), 64},
      {0.1, Number::FromDouble(0.1), 53},
      {-std::numeric_limits<double>::infinity(), Number::Infinity(true), 53},
  };
  for (const auto& c : cases) {
    const Value v = NewValue(NumberType(), c.payload);
    // Stops before the pointer is used; a null pointer would mean that no number is held.
    ASSERT_NE(v.NumberPayload(), nullptr);
    EXPECT_EQ(v.NumberPayload()->Compare(c.want), 0) << v.String();
    // Precision tells the source apart: 64 bits for integers, even for an int8_t, and 53 for
    // doubles. Compare looks at the value alone, so the infinity case matches a Number of another
    // precision.
    EXPECT_EQ(v.NumberPayload()->Precision(), c.precision);
  }
}

// The value keeps the dynamic type and does not take on that of its payload.
TEST(NewValueTest, DynamicKeepsItsType) {
  const Value text = NewValue(DynamicPseudoType(), "x");
  EXPECT_TRUE(text.Type().Equal(DynamicPseudoType()));
  ASSERT_NE(text.StringPayload(), nullptr);
  EXPECT_EQ(*text.StringPayload(), "x");
  // A mixed list is fine here, because the type is dynamic itself. With List(DynamicPseudoType())
  // the same elements are refused.
  const Value list = NewValue(DynamicPseudoType(), std::vector<Value>{Str("a"), Num(1)});
  EXPECT_TRUE(list.Type().Equal(DynamicPseudoType()));
  ASSERT_NE(list.ListPayload(), nullptr);
  EXPECT_EQ(list.ListPayload()->size(), 2u);
}

// Hands out a result fixed at construction, either a payload or an error, and returns a copy on
// each call.
class FixedCreator final : public ValueCreator {
 public:
  explicit FixedCreator(zestor::Result<Payload> result) : result_(std::move(result)) {}
  zestor::Result<Payload> ToOrvane5Value() const override { return result_; }

 private:
  zestor::Result<Payload> result_;
};

// Whatever the creator returns goes through the same checks as a payload passed directly, so the
// four parts try a fitting payload, a wrong kind, an error and a null.
TEST(NewValueTest, ValueCreatorIsAskedFirst) {
  const FixedCreator text(Payload("made"));
  const zestor::Result<Value> made = NewValueChecked(StringType(), text);
  ASSERT_TRUE(made.ok()) << made.error().Message();
  EXPECT_EQ(*made->StringPayload(), "made");

  const FixedCreator wrong_kind(Payload(true));
  const zestor::Result<Value> refused = NewValueChecked(StringType(), wrong_kind);
  ASSERT_FALSE(refused.ok());
  // The message names the created bool, not the creator.
  EXPECT_EQ(refused.error().Message(),
            "ovtypes.NewValue can't use bool as a ovtypes.String; expected types are: "
            "std::string or std::optional<std::string>");

  const zestor::Error cause = zestor::Error::New("no payload today");
  // The braces matter: with parentheses this line would declare a function with a parameter named
  // cause.
  const FixedCreator failing{zestor::Result<Payload>(cause)};
  const zestor::Result<Value> failed = NewValueChecked(StringType(), failing);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().Message(), "error creating ovtypes.Value: no payload today");
  // The text gains a prefix, but the original error must still be found in the chain.
  EXPECT_TRUE(failed.error().Is(cause));

  const FixedCreator null(Payload(nullptr));
  const zestor::Result<Value> null_value = NewValueChecked(StringType(), null);
  ASSERT_TRUE(null_value.ok());
  EXPECT_TRUE(null_value->IsNull());
}

// The statement runs in a child process, which has to die with this text in its error output. The
// pattern covers only the start of the message, and the cast to void discards the unused value.
TEST(NewValueDeathTest, NewValueStopsOnInvalidPayload) {
  EXPECT_DEATH((void)NewValue(StringType(), 5),
               "ovtypes.NewValue can't use int32_t as a ovtypes.String");
}

// The payload would suit a String, so the refusal comes from the empty type alone, which is
// checked before anything else.
TEST(NewValueTest, ValueWithoutTypeIsRefused) {
  const zestor::Result<Value> got = NewValueChecked(Type(), "x");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Message(), "ovtypes.NewValue can't create a value without a type");
}

}  // namespace
}  // namespace ovtypes
