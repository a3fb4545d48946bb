/*
 * Exercises FromValue, which turns a native C++ value into the framework value described by a
 * given framework type. Successful conversions pass through Ok, which demands a result without
 * diagnostics, and are usually compared by Holds. Refusals are read through OnlyDetail, whose text
 * starts with one of the prefix constants and so shows which stage refused the value. The cases go
 * from primitives and optionals through collections and records to framework values, validation
 * and the hook interfaces.
 */
#include "framework/internal/reflect/from_value.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/internal/reflect/test_fakes.h"
#include "framework/types/basetypes/bool_type.h"
#include "framework/types/basetypes/bool_value.h"
#include "framework/types/basetypes/int64_type.h"
#include "framework/types/basetypes/int64_value.h"
#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/list_value.h"
#include "framework/types/basetypes/map_type.h"
#include "framework/types/basetypes/map_value.h"
#include "framework/types/basetypes/number_type.h"
#include "framework/types/basetypes/number_value.h"
#include "framework/types/basetypes/object_type.h"
#include "framework/types/basetypes/object_value.h"
#include "framework/types/basetypes/set_type.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/string_value.h"
#include "framework/types/basetypes/tuple_type.h"

namespace reflect {
namespace {

using ::testing::HasSubstr;

const zestor::Context kCtx;

// The four prefixes tell the stages apart: refusing the native value itself, validating the wire
// value, the framework type's own conversion, and a hook that cannot produce a wire value. Each
// one ends in a blank line, and the cause follows directly after it.
const char kFromValue[] =
    "An unexpected error was encountered trying to convert from value. This is always an error in "
    "the provider. Please report the following to the provider developer:\n\n";
const char kValidate[] =
    "An unexpected error was encountered trying to validate the Orvane value type. This is always "
    "an error in the provider. Please report the following to the provider developer:\n\n";
const char kFromWire[] =
    "An unexpected error was encountered trying to convert the Orvane value. This is always an "
    "error in the provider. Please report the following to the provider developer:\n\n";
const char kToWire[] =
    "An unexpected error was encountered trying to convert into a Orvane value. This is always an "
    "error in the provider. Please report the following to the provider developer:\n\n";

const attr::AnyType kString = basetypes::StringType();
const attr::AnyType kNumber = basetypes::NumberType();
const attr::AnyType kBool = basetypes::BoolType();
const attr::AnyType kInt64 = basetypes::Int64Type();

// Uses EXPECT rather than ASSERT because a function that returns a value cannot use the fatal
// form. The early return then keeps diags[0] from being read on an empty list. The summary is
// fixed here too, so validation diagnostics with a summary such as "Rejected" have to be read
// directly.
std::string OnlyDetail(const diag::Diagnostics& diags) {
  EXPECT_EQ(diags.size(), 1u);
  if (diags.empty()) return "";
  EXPECT_EQ(diags[0]->Summary(), "Value Conversion Error");
  return diags[0]->Detail();
}

// The converted value, which must have come without diagnostics.
attr::AnyValue Ok(const Converted<attr::AnyValue>& converted) {
  EXPECT_TRUE(converted.diagnostics.empty())
      << (converted.diagnostics.empty() ? "" : converted.diagnostics[0]->Detail());
  // Presence is checked on its own, since a result that is absent without any diagnostic would
  // pass the first check.
  EXPECT_TRUE(converted.value.has_value());
  return converted.value;
}

// The holder is tested before it is dereferenced, so an absent result gives false and a failed
// expectation instead of a crash.
bool Holds(const attr::AnyValue& value, const attr::Value& expected) {
  return value && value->Equal(expected);
}

TEST(FromValueTest, Primitives) {
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, kBool, true, {})), basetypes::NewBoolValue(true)));
  EXPECT_TRUE(
      Holds(Ok(FromValue(kCtx, kString, std::string("a"), {})), basetypes::NewStringValue("a")));
  // A narrow signed type must keep its sign when it is widened: the 8-bit -5 has to arrive as the
  // 64-bit -5.
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, kInt64, static_cast<signed char>(-5), {})),
                    basetypes::NewInt64Value(-5)));
  EXPECT_TRUE(
      Holds(Ok(FromValue(kCtx, kInt64, INT64_MIN, {})), basetypes::NewInt64Value(INT64_MIN)));
  // UINT64_MAX is 18446744073709551615, above the int64 maximum, so a path through a signed 64-bit
  // integer would change it.
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, kNumber, UINT64_MAX, {})),
                    basetypes::NewNumberValue(ovtypes::Number::FromUint64(UINT64_MAX))));
  // 0.5 is a power of two and exact in both float and double, so the comparison is not disturbed
  // by widening.
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, kNumber, 0.5f, {})),
                    basetypes::NewNumberValue(ovtypes::Number::FromDouble(0.5))));
  // 1e400 lies beyond the range of a double, about 1.8e308, so this holds only if the number is
  // carried over without a detour through double.
  const ovtypes::Number big = *ovtypes::Number::Parse("1e400");
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, kNumber, big, {})), basetypes::NewNumberValue(big)));
}

// An empty optional becomes a null of the requested type, while a filled one converts like its
// content. For a list the null still carries the element type, which is why the expected value is
// built from kString.
TEST(FromValueTest, AbsentOptionalsGiveNullValues) {
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, kString, std::optional<std::string>(), {})),
                    basetypes::NewStringNull()));
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, kString, std::optional<std::string>("z"), {})),
                    basetypes::NewStringValue("z")));
  const attr::AnyType list = basetypes::ListType(kString);
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, list, std::optional<std::vector<std::string>>(), {})),
                    basetypes::NewListNull(kString)));
}

// NaN has no counterpart among the wire numbers, so the refusal comes with the validation prefix
// and not from the framework type. Both the double and the float form must leave the result
// absent.
TEST(FromValueTest, NaNIsRefused) {
  const auto converted =
      FromValue(kCtx, kNumber, std::numeric_limits<double>::quiet_NaN(), path::Path::Root("f"));
  EXPECT_FALSE(converted.value.has_value());
  EXPECT_EQ(OnlyDetail(converted.diagnostics),
            std::string(kValidate) + "ovtypes.NewValue can't use NaN as a ovtypes.Number");
  EXPECT_FALSE(FromValue(kCtx, kNumber, std::nanf(""), {}).value.has_value());
}

TEST(FromValueTest, TheFrameworkTypeDecides) {
  // The wire kind is not checked against the framework type: its own
  // conversion refuses.
  const auto text_as_number = FromValue(kCtx, kInt64, std::string("a"), {});
  EXPECT_FALSE(text_as_number.value.has_value());
  EXPECT_THAT(OnlyDetail(text_as_number.diagnostics), HasSubstr(kFromWire));

  // A double is acceptable as a wire number, so 1.5 gets as far as Int64Type, which then refuses
  // the fraction with its own message.
  const auto fraction = FromValue(kCtx, kInt64, 1.5, {});
  EXPECT_EQ(OnlyDetail(fraction.diagnostics),
            std::string(kFromWire) + "Value 1.5 is not an integer.");
}

TEST(FromValueTest, Collections) {
  const attr::AnyType list = basetypes::ListType(kString);
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, list, std::vector<std::string>{"a", "b"}, {})),
                    basetypes::NewListValueMust(kString, {basetypes::NewStringValue("a"),
                                                          basetypes::NewStringValue("b")})));
  // An empty vector gives a known list with no elements, which differs from the null list that an
  // absent optional gives.
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, list, std::vector<std::string>{}, {})),
                    basetypes::NewListValueMust(kString, {})));

  const attr::AnyType set = basetypes::SetType(kString);
  // Only the presence of a result without diagnostics is checked for the set; its content is not
  // compared.
  EXPECT_TRUE(Ok(FromValue(kCtx, set, std::vector<std::string>{"a"}, {})).has_value());

  // The mapped int goes through the element type like any single value, so 3 arrives as an
  // Int64Value under the same key.
  const attr::AnyType map = basetypes::MapType(kInt64);
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, map, std::map<std::string, int>{{"k", 3}}, {})),
                    basetypes::NewMapValueMust(kInt64, {{"k", basetypes::NewInt64Value(3)}})));

  // A vector has one element type, so it can fill a tuple only when the tuple's element types
  // agree, as the two strings do here.
  const attr::AnyType tuple = basetypes::TupleType({kString, kString});
  EXPECT_TRUE(Ok(FromValue(kCtx, tuple, std::vector<std::string>{"a", "b"}, {})).has_value());
}

// Each refusal must leave the value absent and report exactly one diagnostic. The details are
// compared in full, so the type names within them are part of what is checked.
TEST(FromValueTest, CollectionRefusals) {
  struct Case {
    std::string name;
    // The conversion runs while the table is being initialised, so the loop below only inspects
    // finished results.
    Converted<attr::AnyValue> converted;
    std::string detail;
  };
  const attr::AnyType int_list = basetypes::ListType(kInt64);
  // The mixed tuple is refused for its differing element types, string and number, and not for the
  // vector's length of one. The last row passes an empty holder, which is not the same as a
  // framework value that is null: there is no value whose type could be asked for.
  const Case cases[] = {
      {"list for a text type", FromValue(kCtx, kString, std::vector<std::string>{"a"}, {}),
       std::string(kFromValue) +
           "cannot use type std::vector<std::string> as schema type basetypes.StringType; "
           "basetypes.StringType must be an attr.TypeWithElementType or "
           "attr.TypeWithElementTypes to hold std::vector<std::string>"},
      {"map for a text type", FromValue(kCtx, kString, std::map<std::string, std::string>{}, {}),
       std::string(kFromValue) +
           "cannot use type std::map<std::string, std::string> as schema type "
           "basetypes.StringType; basetypes.StringType must be an attr.TypeWithElementType to "
           "hold std::map<std::string, std::string>"},
      {"map keys", FromValue(kCtx, basetypes::MapType(kString), std::map<int, std::string>{}, {}),
       std::string(kFromValue) + "map keys must be strings, got int32_t"},
      {"element error at its index",
       FromValue(kCtx, int_list, std::vector<double>{1, 2.5}, path::Path::Root("l")),
       std::string(kFromWire) + "Value 2.5 is not an integer."},
      {"mixed tuple",
       FromValue(kCtx, basetypes::TupleType({kString, kNumber}), std::vector<std::string>{"a"}, {}),
       std::string(kFromValue) +
           "cannot use type std::vector<std::string> as schema type basetypes.TupleType, "
           "reflection support for tuples is limited to multiple elements of the same element "
           "type. Expected all element types to be basetypes.StringType"},
      {"unsupported kind", FromValue(kCtx, kString, 'c', {}),
       std::string(kFromValue) + "cannot construct attr.Type from char (unsupported)"},
      {"absent framework value", FromValue(kCtx, kString, attr::AnyValue(), {}),
       std::string(kFromValue) + "cannot construct attr.Type from an absent attr.Value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.converted.value.has_value());
    EXPECT_EQ(OnlyDetail(c.converted.diagnostics), c.detail);
  }
  // The table compares only the text, so the conversion is repeated here to look at the path of
  // the diagnostic.
  const auto element =
      FromValue(kCtx, int_list, std::vector<double>{1, 2.5}, path::Path::Root("l"));
  // The path is reachable only through the DiagnosticWithPath interface. A diagnostic without one
  // gives a null pointer, and the assertion after it stops the test before the pointer is used.
  const auto* with = dynamic_cast<const diag::DiagnosticWithPath*>(element.diagnostics[0].get());
  ASSERT_NE(with, nullptr);
  // Element 0 is 1.0 and converts to an integer, element 1 is 2.5 and does not, so the index is
  // added to the root "l" to give "l[1]".
  EXPECT_EQ(with->Path().String(), "l[1]");
}

// A record describes itself through a type name, used in messages, and a table that pairs
// attribute names with members. The name "-" keeps a member out of the conversion, so note needs
// no matching attribute. The optional port lets the record express a null attribute.
struct Endpoint {
  std::string host;
  std::optional<int64_t> port;
  std::string note;
  static std::string OvsdkTypeName() { return "Endpoint"; }
  static auto OvsdkFields() {
    return Fields(Field("host", &Endpoint::host), Field("port", &Endpoint::port),
                  Field("-", &Endpoint::note));
  }
};

// Record fields and object attributes must match by name in both directions, with "-" fields left
// out of the comparison.
TEST(FromValueTest, Records) {
  const std::map<std::string, attr::AnyType> types = {{"host", kString}, {"port", kInt64}};
  const attr::AnyType object = basetypes::ObjectType(types);
  // The empty port must become a null Int64, and the text in note must appear nowhere in the
  // result.
  const Endpoint endpoint{"h", std::nullopt, "ignored"};
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, object, endpoint, {})),
                    basetypes::NewObjectValueMust(types, {{"host", basetypes::NewStringValue("h")},
                                                          {"port", basetypes::NewInt64Null()}})));

  // Only "host" is common to both sides. The record's "port" and the object's "zone" are each
  // missing on the other side, so the message has to report both directions.
  const attr::AnyType other = basetypes::ObjectType(
      std::map<std::string, attr::AnyType>{{"host", kString}, {"zone", kString}});
  const auto mismatch = FromValue(kCtx, other, endpoint, {});
  EXPECT_FALSE(mismatch.value.has_value());
  EXPECT_EQ(OnlyDetail(mismatch.diagnostics),
            "An unexpected error was encountered trying to convert from struct into an object. "
            "This is always an error in the provider. Please report the following to the provider "
            "developer:\n\nMismatch between struct and object type: Struct defines fields not "
            "found in object: port. Object defines fields not found in struct: zone.\n"
            "Struct: Endpoint\nObject type: " +
                other->String());

  // A type without attributes is refused earlier, with the general prefix, before any names could
  // be compared.
  EXPECT_EQ(OnlyDetail(FromValue(kCtx, kString, endpoint, {}).diagnostics),
            std::string(kFromValue) +
                "cannot use type Endpoint as schema type basetypes.StringType; "
                "basetypes.StringType must be an attr.TypeWithAttributeTypes to hold Endpoint");
}

// A value that is already a framework value is handed through, provided its type matches the
// requested one. This holds for a concrete class as well as for a holder of any class.
TEST(FromValueTest, FrameworkValues) {
  const basetypes::StringValue text = basetypes::NewStringValue("a");
  const attr::AnyValue same = Ok(FromValue(kCtx, kString, text, {}));
  EXPECT_TRUE(Holds(same, text));
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, kString, attr::AnyValue(text), {})), text));

  // StringValue reports StringType while BoolType was requested. The detail names both types with
  // their underlying wire types, and it repeats the path in its text.
  const auto wrong = FromValue(kCtx, kBool, text, path::Path::Root("r"));
  EXPECT_FALSE(wrong.value.has_value());
  EXPECT_EQ(OnlyDetail(wrong.diagnostics),
            "An unexpected error was encountered while verifying an attribute value matched its "
            "expected type to prevent unexpected behavior or panics. This is always an error in "
            "the provider. Please report the following to the provider developer:\n\n"
            "Expected framework type from provider logic: basetypes.BoolType / underlying type: "
            "ovtypes.Bool\n"
            "Received framework type from provider logic: basetypes.StringType / underlying type: "
            "ovtypes.String\n"
            "Path: r");

  // A value that fails validation is still returned, with the diagnostics.
  const attr::AnyType validated = testing::ValidatedStringType();
  const auto bad = FromValue(kCtx, validated, basetypes::NewStringValue("bad"), {});
  // The diagnostics do not remove the value here, unlike a value built from native data, where the
  // same failure makes the result absent.
  ASSERT_TRUE(bad.value.has_value());
  ASSERT_EQ(bad.diagnostics.size(), 1u);
  EXPECT_EQ(bad.diagnostics[0]->Summary(), "Rejected");

  // A type that validates needs the value's wire form; a value without one
  // gives the attribute conversion error.
  class BrokenString final : public attr::Value {
   public:
    bool Equal(const attr::Value&) const override { return false; }
    bool IsNull() const override { return false; }
    bool IsUnknown() const override { return false; }
    std::string String() const override { return "?"; }
    // This error is the one that must surface after the attribute conversion prefix in the
    // expectation below.
    zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context&) const override {
      return zestor::Error::New("no wire form");
    }
    // Reports the type that is requested below, so the value passes the type comparison and gets
    // as far as validation, where its wire form is needed.
    attr::AnyType Type(const zestor::Context&) const override {
      return testing::ValidatedStringType();
    }
    std::string TypeName() const override { return "BrokenString"; }
  };
  const auto broken = FromValue(kCtx, validated, BrokenString(), {});
  // Even when validation cannot run, the framework value handed in is returned along with the
  // error.
  EXPECT_TRUE(broken.value.has_value());
  EXPECT_EQ(OnlyDetail(broken.diagnostics),
            "An unexpected error was encountered trying to convert the Attribute value into a "
            "Orvane value. This is always an error in the provider. Please report the following "
            "to the provider developer:\n\nno wire form");
}

TEST(FromValueTest, ValidationOfBuiltValuesMakesTheResultAbsent) {
  const attr::AnyType validated = testing::ValidatedStringType();
  EXPECT_TRUE(Ok(FromValue(kCtx, validated, std::string("good"), {})).has_value());
  // Here "bad" starts as native text, so the framework value is one FromValue has built itself,
  // and a failed validation discards it.
  const auto bad = FromValue(kCtx, validated, std::string("bad"), path::Path::Root("x"));
  EXPECT_FALSE(bad.value.has_value());
  ASSERT_EQ(bad.diagnostics.size(), 1u);
  EXPECT_EQ(bad.diagnostics[0]->Detail(), "bad text");

  // The second type covers a check made by the value itself; a rejection there makes the result
  // absent in the same way.
  const attr::AnyType self_checked = testing::SelfCheckedType();
  EXPECT_TRUE(Ok(FromValue(kCtx, self_checked, std::string("fine"), {})).has_value());
  EXPECT_FALSE(FromValue(kCtx, self_checked, std::string("worse"), {}).value.has_value());
}

// A native class that supplies its own wire payload. With fail set, the error text follows the
// kToWire prefix in the reported detail.
struct Creator : ovtypes::ValueCreator {
  bool fail = false;
  zestor::Result<ovtypes::Payload> ToOrvane5Value() const override {
    if (fail) return zestor::Error::New("cannot create");
    return ovtypes::Payload(std::string("made"));
  }
};

// Implements both state interfaces at once; the single GetValue and SetValue overrides serve both
// bases. The setters drop their argument and report success, as the expectations here depend only
// on the getters and the payload.
struct Tristate : Unknownable, Nullable {
  bool unknown = false;
  bool null = false;
  ovtypes::Payload payload = int64_t{5};
  bool GetUnknown(const zestor::Context&) const override { return unknown; }
  bool GetNull(const zestor::Context&) const override { return null; }
  ovtypes::Payload GetValue(const zestor::Context&) const override { return payload; }
  zestor::Error SetUnknown(const zestor::Context&, bool) override { return {}; }
  zestor::Error SetNull(const zestor::Context&, bool) override { return {}; }
  zestor::Error SetValue(const zestor::Context&, ovtypes::Payload) override { return {}; }
};

// Has no unknown state at all, which checks that the null hook works without the other interface.
// The payload is a bool, so the test pairs this class with kBool.
struct OnlyNullable : Nullable {
  bool null = false;
  bool GetNull(const zestor::Context&) const override { return null; }
  ovtypes::Payload GetValue(const zestor::Context&) const override { return true; }
  zestor::Error SetNull(const zestor::Context&, bool) override { return {}; }
  zestor::Error SetValue(const zestor::Context&, ovtypes::Payload) override { return {}; }
};

TEST(FromValueTest, Hooks) {
  EXPECT_TRUE(
      Holds(Ok(FromValue(kCtx, kString, Creator(), {})), basetypes::NewStringValue("made")));
  Creator failing;
  failing.fail = true;
  EXPECT_EQ(OnlyDetail(FromValue(kCtx, kString, failing, {}).diagnostics),
            std::string(kToWire) + "cannot create");

  Tristate tristate;
  // With both flags false the payload decides, and its int64_t 5 becomes an Int64Value.
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, kInt64, tristate, {})), basetypes::NewInt64Value(5)));
  tristate.unknown = true;
  // The unknown flag outranks the payload, which still holds 5 at this point.
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, kInt64, tristate, {})), basetypes::NewInt64Unknown()));
  // A payload of the wrong kind for the framework type's wire type.
  Tristate wrong;
  // A string payload cannot form the number that Int64Type expects on the wire, so the refusal
  // carries the validation prefix.
  wrong.payload = std::string("x");
  EXPECT_THAT(OnlyDetail(FromValue(kCtx, kInt64, wrong, {}).diagnostics), HasSubstr(kValidate));

  OnlyNullable nullable;
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, kBool, nullable, {})), basetypes::NewBoolValue(true)));
  nullable.null = true;
  // A set null flag likewise hides the payload true and gives a null of the requested type.
  EXPECT_TRUE(Holds(Ok(FromValue(kCtx, kBool, nullable, {})), basetypes::NewBoolNull()));
}

}  // namespace
}  // namespace reflect
