// Bool, String and Number values and types; the primitive contract shared by
// every scalar class.
#include <gtest/gtest.h>

#include "framework/types/basetypes/bool_type.h"
#include "framework/types/basetypes/float32_type.h"
#include "framework/types/basetypes/float64_type.h"
#include "framework/types/basetypes/int32_type.h"
#include "framework/types/basetypes/int64_type.h"
#include "framework/types/basetypes/number_type.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/test_values.h"

namespace basetypes {
namespace {

using testing::Num;
using testing::WireBool;
using testing::WireNull;
using testing::WireNumber;
using testing::WireString;
using testing::WireUnknown;

// One default context serves every test here, and the calls only read it through a const
// reference.
const zestor::Context kCtx;

// Default construction has to give the null state in each scalar class. The loop checks this
// through attr::Value, and the lines after it check the typed accessors, which the common
// interface does not have.
TEST(PrimitiveValueTest, ZeroValuesAreNull) {
  const attr::AnyValue zeros[] = {BoolValue(),  StringValue(),  NumberValue(), Int64Value(),
                                  Int32Value(), Float64Value(), Float32Value()};
  for (const attr::AnyValue& v : zeros) {
    SCOPED_TRACE(v->TypeName());
    EXPECT_TRUE(v->IsNull());
    EXPECT_FALSE(v->IsUnknown());
    EXPECT_EQ(v->String(), "<null>");
  }
  // ValueString turns null into "", the same text a known empty string gives, so a caller who must
  // tell the two apart needs the optional from ValueStringPointer, which is empty only for null.
  EXPECT_EQ(StringValue().ValueString(), "");
  EXPECT_FALSE(StringValue().ValueStringPointer().has_value());
  EXPECT_FALSE(BoolValue().ValueBoolPointer().has_value());
  EXPECT_FALSE(Int64Value().ValueInt64Pointer().has_value());
  EXPECT_FALSE(Float64Value().ValueFloat64Pointer().has_value());
  EXPECT_FALSE(NumberValue().ValueBigFloat().has_value());
}

// Unknown is not null for the pointer accessors: they hold a zero payload (false, 0, 0.0 or "")
// where null holds nothing. Callers therefore cannot take a filled optional as proof of a known
// value and must ask IsUnknown.
TEST(PrimitiveValueTest, UnknownValuesGiveZeroPayloads) {
  EXPECT_EQ(NewBoolUnknown().String(), "<unknown>");
  EXPECT_FALSE(NewBoolUnknown().ValueBool());
  ASSERT_TRUE(NewBoolUnknown().ValueBoolPointer().has_value());
  EXPECT_FALSE(*NewBoolUnknown().ValueBoolPointer());
  ASSERT_TRUE(NewFloat64Unknown().ValueFloat64Pointer().has_value());
  EXPECT_EQ(*NewFloat64Unknown().ValueFloat64Pointer(), 0.0);
  EXPECT_EQ(NewFloat32Unknown().ValueFloat32(), 0.0f);
  EXPECT_EQ(*NewInt32Unknown().ValueInt32Pointer(), 0);
  EXPECT_EQ(*NewStringUnknown().ValueStringPointer(), "");
  // NumberValue departs from the other scalars: ValueBigFloat is empty for unknown as well as for
  // null, so only the state tells those two apart.
  EXPECT_FALSE(NewNumberUnknown().ValueBigFloat().has_value());
  EXPECT_TRUE(NewInt64Unknown().IsUnknown());
  EXPECT_FALSE(NewInt64Unknown().IsNull());
}

// Strings render quoted and escaped, Number with ten significant digits, and the float classes
// with six decimals.
TEST(PrimitiveValueTest, KnownRenderings) {
  struct Case {
    attr::AnyValue value;
    const char* want;
  };
  // Some texts lose digits. 0.1234567890123 cut to ten significant digits is 0.1234567890, and the
  // trailing zero is dropped; 1e-300 has nothing left within six decimals. The lowest int64 is
  // written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal
  // before the minus applies.
  const Case cases[] = {
      {NewBoolValue(true), "true"},
      {NewBoolValue(false), "false"},
      {NewStringValue("a\"b\\c\n"), "\"a\\\"b\\\\c\\n\""},
      {NewStringValue(""), "\"\""},
      {NewNumberValue(Num("1.5")), "1.5"},
      {NewNumberValue(Num("100")), "100"},
      {NewNumberValue(Num("1e20")), "1e+20"},
      {NewNumberValue(Num("0.1234567890123")), "0.123456789"},
      {NewInt64Value(-9223372036854775807 - 1), "-9223372036854775808"},
      {NewInt32Value(42), "42"},
      {NewFloat64Value(1.5), "1.500000"},
      {NewFloat32Value(0.25f), "0.250000"},
      {NewFloat64ValueFromNumber(Num("1e-300")), "0.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.value->String(), c.want);
  }
}

// Equality needs the same class, the same state and, when known, the same payload. Two values that
// would share a wire number, such as Int64 1 and Int32 1, still differ.
TEST(PrimitiveValueTest, Equal) {
  struct Case {
    const char* name;
    attr::AnyValue a;
    attr::AnyValue b;
    bool equal;
  };
  // Numbers compare by exact value. The double nearest to 0.1 is not the decimal 0.1, so those
  // rows differ, while 0.5 is exact in binary and matches however it was built. The Float64 rows
  // show that NewFloat64ValueFromNumber keeps the number it is given and does not round it to a
  // double.
  const Case cases[] = {
      {"bools", NewBoolValue(true), NewBoolValue(true), true},
      {"other bool", NewBoolValue(true), NewBoolValue(false), false},
      {"null vs unknown", NewBoolNull(), NewBoolUnknown(), false},
      {"null vs known false", NewBoolNull(), NewBoolValue(false), false},
      {"two unknowns", NewStringUnknown(), NewStringUnknown(), true},
      {"texts", NewStringValue("x"), NewStringValue("x"), true},
      {"other text", NewStringValue("x"), NewStringValue("X"), false},
      {"class differs", NewStringValue("1"), NewInt64Value(1), false},
      {"int64 vs int32", NewInt64Value(1), NewInt32Value(1), false},
      {"number precision plays no part", NewNumberValue(ovtypes::Number::FromInt64(1)),
       NewNumberValue(Num("1.0")), true},
      {"numbers differ", NewNumberValue(Num("0.1")),
       NewNumberValue(ovtypes::Number::FromDouble(0.1)), false},
      {"float exact numbers", NewFloat64ValueFromNumber(Num("0.1")), NewFloat64Value(0.1), false},
      {"float same number", NewFloat64Value(0.5), NewFloat64ValueFromNumber(Num("0.5")), true},
      {"float64 vs number", NewFloat64Value(0.5), NewNumberValue(Num("0.5")), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a->Equal(*c.b), c.equal);
  }
}

// Every integer and float class goes out as a wire Number, and null and unknown keep the wire type
// of their class.
TEST(PrimitiveValueTest, ToOrvaneValue) {
  struct Case {
    attr::AnyValue value;
    ovtypes::Value want;
  };
  // The Float64 row built from the decimal 0.1 must arrive as exactly 0.1. Sending the nearest
  // double instead would fail the comparison, since wire numbers are compared exactly too.
  const Case cases[] = {
      {NewBoolValue(true), WireBool(true)},
      {NewBoolNull(), WireNull(ovtypes::BoolType())},
      {NewBoolUnknown(), WireUnknown(ovtypes::BoolType())},
      {NewStringValue("x"), WireString("x")},
      {NewStringNull(), WireNull(ovtypes::StringType())},
      {NewNumberValue(Num("2.5")), WireNumber("2.5")},
      {NewNumberUnknown(), WireUnknown(ovtypes::NumberType())},
      {NewInt64Value(7), WireNumber("7")},
      {NewInt32Value(-7), WireNumber("-7")},
      {NewInt32Null(), WireNull(ovtypes::NumberType())},
      {NewFloat64ValueFromNumber(Num("0.1")), WireNumber("0.1")},
      {NewFloat32Value(0.5f), WireNumber("0.5")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value->String());
    zestor::Result<ovtypes::Value> got = c.value->ToOrvaneValue(kCtx);
    // The assertion guards the dereference of got below. It also leaves the whole test, so the
    // rows after a failed conversion do not run.
    ASSERT_TRUE(got.ok()) << got.error().Message();
    EXPECT_TRUE(got->Equal(c.want)) << got->String() << " vs " << c.want.String();
  }
}

// Each row is checked on its own and then against all the others, so a new scalar type gets the
// full contract by adding one row.
TEST(PrimitiveTypeTest, ContractAndRendering) {
  struct Case {
    attr::AnyType type;
    const char* text;
    ovtypes::Type wire;
    const char* value_class;
  };
  const Case cases[] = {
      {BoolType(), "basetypes.BoolType", ovtypes::BoolType(), "basetypes.BoolValue"},
      {StringType(), "basetypes.StringType", ovtypes::StringType(), "basetypes.StringValue"},
      {NumberType(), "basetypes.NumberType", ovtypes::NumberType(), "basetypes.NumberValue"},
      {Int64Type(), "basetypes.Int64Type", ovtypes::NumberType(), "basetypes.Int64Value"},
      {Int32Type(), "basetypes.Int32Type", ovtypes::NumberType(), "basetypes.Int32Value"},
      {Float64Type(), "basetypes.Float64Type", ovtypes::NumberType(), "basetypes.Float64Value"},
      {Float32Type(), "basetypes.Float32Type", ovtypes::NumberType(), "basetypes.Float32Value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.type->String(), c.text);
    EXPECT_EQ(c.type->TypeName(), c.text);
    EXPECT_TRUE(c.type->OrvaneType(kCtx).Equal(c.wire));
    // This goes round from the type to its empty value and back: the value must be null, of the
    // expected class, and must report a type equal to the one that made it.
    attr::AnyValue zero = c.type->ValueType(kCtx);
    EXPECT_EQ(zero->TypeName(), c.value_class);
    EXPECT_TRUE(zero->IsNull());
    EXPECT_TRUE(zero->Type(kCtx)->Equal(*c.type));
    // Seven rows make 49 comparisons, of which only the seven on the diagonal may be equal.
    // Comparing addresses identifies the diagonal because both loops take references into the same
    // array. The five numeric types share a wire type and must still differ here.
    for (const Case& other : cases) {
      EXPECT_EQ(c.type->Equal(*other.type), &c == &other) << other.text;
    }
    // A scalar has no elements or attributes to step into, so even a plausible index step must
    // fail.
    zestor::Result<attr::AnyType> step =
        c.type->ApplyOrvane5AttributePathStep(ovtypes::ElementKeyInt(0));
    ASSERT_FALSE(step.ok());
    // The literal is wrapped in std::string because two character pointers cannot be joined with
    // +.
    EXPECT_EQ(step.error().Message(),
              std::string("cannot apply AttributePathStep ovtypes.ElementKeyInt to ") + c.text);
  }
}

// The wire value decides the state before its payload is read, so unknown and null succeed without
// any payload.
TEST(PrimitiveTypeTest, ValueFromOrvaneStates) {
  // Unknown first, then null (including the zero wire value), then the payload.
  zestor::Result<attr::AnyValue> unknown =
      StringType().ValueFromOrvane(kCtx, WireUnknown(ovtypes::StringType()));
  ASSERT_TRUE(unknown.ok());
  EXPECT_TRUE((*unknown)->IsUnknown());
  // A default-constructed wire value was given no type here, yet BoolType takes it as null and
  // does not report a mismatch.
  zestor::Result<attr::AnyValue> zero = BoolType().ValueFromOrvane(kCtx, ovtypes::Value());
  ASSERT_TRUE(zero.ok());
  EXPECT_TRUE((*zero)->IsNull());
  zestor::Result<attr::AnyValue> known = StringType().ValueFromOrvane(kCtx, WireString("hi"));
  ASSERT_TRUE(known.ok());
  // As gives null for another class, so this must hold before the pointer is used on the next
  // line.
  ASSERT_NE(known->As<StringValue>(), nullptr);
  EXPECT_EQ(known->As<StringValue>()->ValueString(), "hi");
  // 1e400 is beyond the largest double, about 1.8e308, so the comparison below holds only if the
  // number never passes through a double.
  zestor::Result<attr::AnyValue> number = NumberType().ValueFromOrvane(kCtx, WireNumber("1e400"));
  ASSERT_TRUE(number.ok());
  EXPECT_EQ(number->As<NumberValue>()->ValueBigFloat()->Compare(Num("1e400")), 0);
}

// A payload of the wrong wire type comes back as a failed result. Nothing is parsed across types:
// the text "true" does not become a bool, nor "1" an integer.
TEST(PrimitiveTypeTest, ValueFromOrvaneReportsPayloadReadErrors) {
  zestor::Result<attr::AnyValue> got = BoolType().ValueFromOrvane(kCtx, WireString("true"));
  ASSERT_FALSE(got.ok());
  EXPECT_NE(got.error().Message().find("expected boolean"), std::string::npos)
      << got.error().Message();
  // The message names ovtypes.Number as the expected type, not an integer, because Int64 reads its
  // payload as a wire Number.
  EXPECT_EQ(Int64Type().ValueFromOrvane(kCtx, WireString("1")).error().Message(),
            "can't unmarshal ovtypes.String into ovtypes.Number*, expected ovtypes.Number");
}

// The base classes meet their own extension contracts by handing back an equal value without
// diagnostics, so code written against the contracts handles base and custom types alike.
TEST(PrimitiveTypeTest, TypableAndValuableReturnTheValueItself) {
  auto [from, diags] = StringType().ValueFromString(kCtx, NewStringValue("x"));
  EXPECT_TRUE(diags.empty());
  EXPECT_TRUE(from->Equal(NewStringValue("x")));
  auto [to, to_diags] = NewInt64Value(3).ToInt64Value(kCtx);
  EXPECT_TRUE(to_diags.empty());
  EXPECT_EQ(to.ValueInt64(), 3);
  // As can also look for a contract class that is no base of attr::Value, and gives null when the
  // held value does not implement it.
  attr::AnyValue as_any = NewBoolValue(true);
  EXPECT_NE(as_any.As<BoolValuable>(), nullptr);
  EXPECT_EQ(as_any.As<StringValuable>(), nullptr);
  attr::AnyType type_any = Int64Type();
  EXPECT_NE(type_any.As<Int64Typable>(), nullptr);
  // Int64Type offers validation through TypeWithValidate while Int32Type does not, so callers have
  // to probe for the interface and handle null.
  EXPECT_NE(type_any.As<xattr::TypeWithValidate>(), nullptr);
  EXPECT_EQ(attr::AnyType(Int32Type()).As<xattr::TypeWithValidate>(), nullptr);
}

}  // namespace
}  // namespace basetypes
