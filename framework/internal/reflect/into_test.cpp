/*
 * These tests check how Into turns a wire value, read through a framework type, into a C++ target,
 * and what it reports when it can't. The small builders make typed wire values, each test passes
 * one to Into with a target pointer, options and a starting path, and OnlyDetail and OnlyPath then
 * read the single diagnostic that is expected. An empty result means success. Targets often start
 * with a recognisable old value, so a test can tell a write, a reset to empty and a refusal that
 * leaves the target alone from one another. The cases run from plain values through collections
 * and records to hook classes and framework value classes.
 */
#include "framework/internal/reflect/into.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/diag/with_path.h"
#include "framework/internal/reflect/diag_into_incompatible_type.h"
#include "framework/internal/reflect/diag_new_attribute_value_into_wrong_type.h"
#include "framework/internal/reflect/test_fakes.h"
#include "framework/types/basetypes/bool_type.h"
#include "framework/types/basetypes/dynamic_type.h"
#include "framework/types/basetypes/dynamic_value.h"
#include "framework/types/basetypes/int64_type.h"
#include "framework/types/basetypes/int64_value.h"
#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/map_type.h"
#include "framework/types/basetypes/number_type.h"
#include "framework/types/basetypes/object_type.h"
#include "framework/types/basetypes/set_type.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/string_value.h"
#include "framework/types/basetypes/tuple_type.h"
#include "protocol/ovtypes/payload.h"

namespace reflect {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const zestor::Context kCtx;

// These prefixes are compared as exact text in front of a cause, so a change of wording in the
// conversion code has to be repeated here. Each ends with a blank line, after which the cause
// starts directly.
const char kBuild[] =
    "An unexpected error was encountered trying to build a value. This is always an error in the "
    "provider. Please report the following to the provider developer:\n\n";
const char kToNumber[] =
    "An unexpected error was encountered trying to convert to number. This is always an error in "
    "the provider. Please report the following to the provider developer:\n\n";
const char kIntoValue[] =
    "An unexpected error was encountered trying to convert into a value. This is always an error "
    "in the provider. Please report the following to the provider developer:\n\n";
const char kFromWire[] =
    "An unexpected error was encountered trying to convert the Orvane value. This is always an "
    "error in the provider. Please report the following to the provider developer:\n\n";

ovtypes::Value Str(const std::string& text) {
  return ovtypes::NewValue(ovtypes::StringType(), text);
}
// The number comes from text so that values no built-in type can hold, such as 1e400, can be
// written down. The parse result is dereferenced unchecked, so the text has to be a valid number.
ovtypes::Value Num(const std::string& text) {
  return ovtypes::NewValue(ovtypes::NumberType(), *ovtypes::Number::Parse(text));
}
ovtypes::Value Bool(bool b) { return ovtypes::NewValue(ovtypes::BoolType(), b); }
// A null still carries a type: a null string and a null of the dynamic pseudo-type give different
// results when read through kDynamic.
ovtypes::Value Null(const ovtypes::Type& type) { return ovtypes::NewValue(type, nullptr); }
ovtypes::Value Unknown(const ovtypes::Type& type) {
  return ovtypes::NewValue(type, ovtypes::UnknownValue);
}
// The list type is fixed to strings, so a null or unknown element has to be made with the string
// type as well.
ovtypes::Value StrList(std::vector<ovtypes::Value> elements) {
  return ovtypes::NewValue(ovtypes::List(ovtypes::StringType()), std::move(elements));
}

// The collection types below are built from kString during static initialisation, which runs in
// the order of definition within a source file, so kString has to stay above them.
const attr::AnyType kString = basetypes::StringType();
const attr::AnyType kNumber = basetypes::NumberType();
const attr::AnyType kBool = basetypes::BoolType();
const attr::AnyType kInt64 = basetypes::Int64Type();
const attr::AnyType kDynamic = basetypes::DynamicType();
const attr::AnyType kStringList = basetypes::ListType(kString);
const attr::AnyType kStringSet = basetypes::SetType(kString);
const attr::AnyType kStringMap = basetypes::MapType(kString);

// The single diagnostic's detail, or a failure.
std::string OnlyDetail(const diag::Diagnostics& diags) {
  // EXPECT_EQ doesn't end the function, so the emptiness check below is what keeps diags[0] from
  // being read when there is no diagnostic.
  EXPECT_EQ(diags.size(), 1u);
  if (diags.empty()) return "";
  EXPECT_EQ(diags[0]->Severity(), diag::Severity::kError);
  // The severity and summary are checked here for every caller. A diagnostic with another summary,
  // such as those from validation hooks, has to be inspected directly instead.
  EXPECT_EQ(diags[0]->Summary(), "Value Conversion Error");
  return diags[0]->Detail();
}

// The path the single diagnostic carries, as text.
std::string OnlyPath(const diag::Diagnostics& diags) {
  EXPECT_EQ(diags.size(), 1u);
  if (diags.empty()) return "<none>";
  const auto* with = dynamic_cast<const diag::DiagnosticWithPath*>(diags[0].get());
  return with == nullptr ? "<none>" : with->Path().String();
}

// --- Main paths ---------------------------------------------------------------

TEST(IntoTest, TargetsOfTheCheckFunctions) {
  std::string text;
  EXPECT_TRUE(Into(kCtx, kString, Str("hi"), &text, {}, path::Path()).empty());
  EXPECT_EQ(text, "hi");

  // Starting with text makes the reset visible. An optional target takes a null by losing its
  // value, where a plain std::string would refuse it.
  std::optional<std::string> maybe_text = "old";
  EXPECT_TRUE(Into(kCtx, kString, Null(ovtypes::StringType()), &maybe_text, {}, {}).empty());
  EXPECT_FALSE(maybe_text.has_value());
  EXPECT_TRUE(Into(kCtx, kString, Str("x"), &maybe_text, {}, {}).empty());
  EXPECT_EQ(maybe_text, "x");

  bool flag = false;
  EXPECT_TRUE(Into(kCtx, kBool, Bool(true), &flag, {}, {}).empty());
  EXPECT_TRUE(flag);

  // The same reset as for the optional text, this time from 9 to no value, followed by a write
  // into the now empty optional.
  std::optional<ovtypes::Number> number = ovtypes::Number::FromInt64(9);
  EXPECT_TRUE(Into(kCtx, kNumber, Null(ovtypes::NumberType()), &number, {}, {}).empty());
  EXPECT_FALSE(number.has_value());
  EXPECT_TRUE(Into(kCtx, kNumber, Num("1.5"), &number, {}, {}).empty());
  ASSERT_TRUE(number.has_value());
  EXPECT_TRUE(*number == *ovtypes::Number::Parse("1.5"));

  std::vector<std::string> list;
  EXPECT_TRUE(Into(kCtx, kStringList, StrList({Str("a"), Str("b")}), &list, {}, {}).empty());
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));

  // The optional wraps the whole map, so a null map empties the optional and is not the same as a
  // map without entries.
  std::optional<std::map<std::string, std::string>> map;
  const ovtypes::Value wire_map = ovtypes::NewValue(
      ovtypes::Map(ovtypes::StringType()), std::map<std::string, ovtypes::Value>{{"k", Str("v")}});
  EXPECT_TRUE(Into(kCtx, kStringMap, wire_map, &map, {}, {}).empty());
  ASSERT_TRUE(map.has_value());
  EXPECT_EQ(*map, (std::map<std::string, std::string>{{"k", "v"}}));
  EXPECT_TRUE(
      Into(kCtx, kStringMap, Null(ovtypes::Map(ovtypes::StringType())), &map, {}, {}).empty());
  EXPECT_FALSE(map.has_value());

  // A framework value class as target: the wire value is a plain number, and the Int64 type is
  // what makes an Int64Value out of it.
  basetypes::Int64Value int64;
  EXPECT_TRUE(Into(kCtx, kInt64, Num("42"), &int64, {}, {}).empty());
  EXPECT_TRUE(int64.Equal(basetypes::NewInt64Value(42)));
}

TEST(IntoTest, DynamicValueClassTakesEveryWireValue) {
  struct Case {
    std::string name;
    ovtypes::Value wire;
    // underlying_null tells a null of a concrete type from a null of no known type. A null string
    // gives a dynamic value that isn't null itself but holds a null, so null is false and
    // underlying_null is true; a null of the dynamic pseudo-type gives the opposite pair.
    bool null, underlying_null, unknown;
  };
  const Case cases[] = {
      {"known string", Str("a"), false, false, false},
      {"null string", Null(ovtypes::StringType()), false, true, false},
      {"null dynamic", Null(ovtypes::DynamicPseudoType()), true, false, false},
      {"unknown dynamic", Unknown(ovtypes::DynamicPseudoType()), false, false, true},
      {"list", StrList({Str("a")}), false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target starts as a known "old" string, so a case passes only if Into replaces both the
    // content and the null or unknown state.
    basetypes::DynamicValue target = basetypes::NewDynamicValue(basetypes::NewStringValue("old"));
    EXPECT_TRUE(Into(kCtx, kDynamic, c.wire, &target, {}, {}).empty());
    // The expectation comes from the type's own conversion of the same wire value, so this checks
    // that Into hands over what the type builds. The three flags below are fixed by the table and
    // don't depend on that conversion.
    auto expected = kDynamic->ValueFromOrvane(kCtx, c.wire);
    ASSERT_TRUE(expected.ok());
    EXPECT_TRUE(target.Equal(**expected));
    EXPECT_EQ(target.IsNull(), c.null);
    EXPECT_EQ(target.IsUnknown(), c.unknown);
    EXPECT_EQ(target.IsUnderlyingValueNull(), c.underlying_null);
  }
}

TEST(IntoTest, IntegerAndFloatWidths) {
  // The limits themselves must be accepted: 127 is the largest int8 value, 65535 the largest
  // uint16 value and -9223372036854775808 the smallest int64 value. One step past a limit, such as
  // 128 into int8, is refused in NumbersThatDoNotFit.
  signed char i8 = 0;
  EXPECT_TRUE(Into(kCtx, kNumber, Num("127"), &i8, {}, {}).empty());
  EXPECT_EQ(i8, 127);
  unsigned short u16 = 0;
  EXPECT_TRUE(Into(kCtx, kNumber, Num("65535"), &u16, {}, {}).empty());
  EXPECT_EQ(u16, 65535);
  long long word = 0;
  EXPECT_TRUE(Into(kCtx, kNumber, Num("-9223372036854775808"), &word, {}, {}).empty());
  EXPECT_EQ(word, INT64_MIN);
  float f32 = 0;
  EXPECT_TRUE(Into(kCtx, kNumber, Num("0.5"), &f32, {}, {}).empty());
  EXPECT_EQ(f32, 0.5f);
  double f64 = 0;
  // 0.1 has no exact binary form, yet it is accepted and gives the nearest double. Inexactness
  // alone is therefore no reason to refuse; a decimal with far more digits than a double can keep
  // is refused in NumbersThatDoNotFit.
  EXPECT_TRUE(Into(kCtx, kNumber, Num("0.1"), &f64, {}, {}).empty());
  EXPECT_EQ(f64, 0.1);
  // 1e400 lies beyond the largest double, about 1.8e308, so the expected text shows that a Number
  // target gets the value without a detour through a double.
  ovtypes::Number big;
  EXPECT_TRUE(Into(kCtx, kNumber, Num("1e400"), &big, {}, {}).empty());
  EXPECT_EQ(big.GeneralText(), "1e+400");
}

// --- Refusals -------------------------------------------------------------------

TEST(IntoTest, NullIntoTextKeepsTheTarget) {
  // A std::string can't express null, so without an option the conversion fails, and the message
  // suggests target types that can.
  std::string text = "old";
  const diag::Diagnostics diags =
      Into(kCtx, kString, Null(ovtypes::StringType()), &text, {}, path::Path());
  EXPECT_EQ(OnlyDetail(diags),
            std::string(kBuild) +
                "Received null value, however the target type cannot handle null values. Use the "
                "corresponding `types` package type, a pointer type or a custom type that handles "
                "null values.\n\n"
                "Path: \nTarget Type: std::string\nSuggested `types` Type: "
                "basetypes.StringValue\nSuggested Pointer Type: *std::string");
  EXPECT_EQ(OnlyPath(diags), "");
  EXPECT_EQ(text, "old");
}

TEST(IntoTest, UnknownIntoBoolean) {
  // The flag starts as true because the empty value of a bool is false: it has to survive the
  // refusal and then change once the option is set.
  bool flag = true;
  const diag::Diagnostics diags =
      Into(kCtx, kBool, Unknown(ovtypes::BoolType()), &flag, {}, path::Path::Root("on"));
  EXPECT_EQ(OnlyDetail(diags),
            std::string(kBuild) +
                "Received unknown value, however the target type cannot handle unknown values. "
                "Use the corresponding `types` package type or a custom type that handles unknown "
                "values.\n\nPath: on\nTarget Type: bool\nSuggested Type: basetypes.BoolValue");
  EXPECT_EQ(OnlyPath(diags), "on");
  EXPECT_TRUE(flag);

  Options empty_unknown;
  empty_unknown.UnhandledUnknownAsEmpty = true;
  EXPECT_TRUE(Into(kCtx, kBool, Unknown(ovtypes::BoolType()), &flag, empty_unknown, {}).empty());
  EXPECT_FALSE(flag);
}

TEST(IntoTest, UnhandledAsEmptyOptions) {
  // The first member lets unhandled nulls through as empty values and the second does so for
  // unknowns. The initialiser is positional, so the order of the members in Options matters here.
  Options both{true, true};
  std::string text = "old";
  EXPECT_TRUE(Into(kCtx, kString, Null(ovtypes::StringType()), &text, both, {}).empty());
  EXPECT_EQ(text, "");
  int64_t n = 5;
  EXPECT_TRUE(Into(kCtx, kNumber, Unknown(ovtypes::NumberType()), &n, both, {}).empty());
  // Empty for a number means 0: the earlier 5 is overwritten, not kept.
  EXPECT_EQ(n, 0);
  // Null is not unknown: the unknown option alone does not let a null through.
  Options unknown_only{false, true};
  EXPECT_FALSE(Into(kCtx, kNumber, Null(ovtypes::NumberType()), &n, unknown_only, {}).empty());
  // An unknown value into a nullable target still needs the option.
  std::optional<std::string> maybe;
  EXPECT_THAT(OnlyDetail(Into(kCtx, kString, Unknown(ovtypes::StringType()), &maybe, {}, {})),
              HasSubstr("Target Type: std::optional<std::string>\n"));
}

TEST(IntoTest, NumbersThatDoNotFit) {
  struct Case {
    std::string name;
    std::string number;
    std::string cause;
    // Each case needs another C++ target type, so the call is wrapped in a function pointer. The
    // lambdas can be converted to it because they capture nothing; kCtx and kNumber are at
    // namespace scope.
    diag::Diagnostics (*convert)(const ovtypes::Value&);
  };
  const Case cases[] = {
      {"1.5 into int64", "1.5", "cannot store 1.5 in int64_t",
       [](const ovtypes::Value& v) {
         // A fraction is refused and not rounded or cut off: 1.5 becomes neither 1 nor 2.
         int64_t t = 0;
         return Into(kCtx, kNumber, v, &t, {}, {});
       }},
      {"128 into int8", "128", "cannot store 128 in int8_t",
       [](const ovtypes::Value& v) {
         signed char t = 0;
         return Into(kCtx, kNumber, v, &t, {}, {});
       }},
      {"-1 into uint8", "-1", "cannot store -1 in uint8_t",
       [](const ovtypes::Value& v) {
         // A negative number must not wrap around in an unsigned target, where -1 would turn into
         // 255. The wider unsigned types below follow the same rule.
         unsigned char t = 0;
         return Into(kCtx, kNumber, v, &t, {}, {});
       }},
      {"-1 into uint16", "-1", "cannot store -1 in uint16_t",
       [](const ovtypes::Value& v) {
         unsigned short t = 0;
         return Into(kCtx, kNumber, v, &t, {}, {});
       }},
      {"-1 into uint32", "-1", "cannot store -1 in uint32_t",
       [](const ovtypes::Value& v) {
         unsigned int t = 0;
         return Into(kCtx, kNumber, v, &t, {}, {});
       }},
      {"-1 into uint64", "-1", "cannot store -1 in uint64_t",
       [](const ovtypes::Value& v) {
         uint64_t t = 0;
         return Into(kCtx, kNumber, v, &t, {}, {});
       }},
      {"-1 into unsigned long long", "-1", "cannot store -1 in unsigned long long",
       [](const ovtypes::Value& v) {
         // The message tells this type from uint64_t by name, which needs a platform where the two
         // are distinct types, such as 64-bit Linux, where uint64_t is unsigned long.
         unsigned long long t = 0;
         return Into(kCtx, kNumber, v, &t, {}, {});
       }},
      {"1e39 into float", "1e39", "cannot store 1e+39 in float",
       [](const ovtypes::Value& v) {
         // The largest float is about 3.4e38, so 1e39 would overflow. The message prints the
         // number in its general form, 1e+39, and not as it was written.
         float t = 0;
         return Into(kCtx, kNumber, v, &t, {}, {});
       }},
      {"1e-50 into float", "1e-50", "cannot store 1e-50 in float",
       [](const ovtypes::Value& v) {
         // The smallest positive float is about 1.4e-45, so 1e-50 would silently become 0 and is
         // refused as well.
         float t = 0;
         return Into(kCtx, kNumber, v, &t, {}, {});
       }},
      {"too many digits into double", "0.12345678901234567890123",
       "cannot store 0.123456789 in double",
       [](const ovtypes::Value& v) {
         // The text has 23 decimal places, more than a double can keep. The message shows a
         // shortened number, 0.123456789, so it can look as if it would have fitted.
         double t = 0;
         return Into(kCtx, kNumber, v, &t, {}, {});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole detail is compared, so the cause has to follow the prefix with no path or other
    // text in between.
    EXPECT_EQ(OnlyDetail(c.convert(Num(c.number))), kToNumber + c.cause);
  }
}

TEST(IntoTest, NullElementStopsTheListAtItsIndex) {
  // The null sits at index 1. "a" converts before it, but the old content is still there
  // afterwards, so elements reach the target only once the whole list has converted.
  std::vector<std::string> list = {"kept"};
  const diag::Diagnostics diags =
      Into(kCtx, kStringList, StrList({Str("a"), Null(ovtypes::StringType()), Str("c")}), &list, {},
           path::Path());
  EXPECT_THAT(OnlyDetail(diags), HasSubstr("Path: [1]\nTarget Type: std::string\n"));
  EXPECT_EQ(OnlyPath(diags), "[1]");
  EXPECT_EQ(list, std::vector<std::string>{"kept"});
}

TEST(IntoTest, DynamicTypeIntoNativeTarget) {
  // A dynamic type doesn't settle which kind of value arrives, so a native target is refused even
  // though the wire value here is a string and the target could hold it.
  std::string text;
  const auto diags = Into(kCtx, kDynamic, Str("a"), &text, {}, {});
  EXPECT_EQ(OnlyDetail(diags),
            std::string(kBuild) +
                "Reflection for dynamic types is currently not supported. Use the corresponding "
                "`types` package type or a custom type that handles dynamic values.\n\n"
                "Path: \nTarget Type: std::string\nSuggested `types` Type: "
                "basetypes.DynamicValue");
  // Null dynamic values into a nullable target are fine: rule 7 comes first.
  std::optional<std::string> maybe = "x";
  EXPECT_TRUE(Into(kCtx, kDynamic, Null(ovtypes::DynamicPseudoType()), &maybe, {}, {}).empty());
  EXPECT_FALSE(maybe.has_value());
}

TEST(IntoTest, FrameworkTypeBuildsAnotherClass) {
  // The String type builds a StringValue from "a", which an Int64Value target can't take. The wire
  // value and the type agree; only the target class is wrong.
  basetypes::Int64Value target = basetypes::NewInt64Value(7);
  const auto diags = Into(kCtx, kString, Str("a"), &target, {}, path::Path::Root("n"));
  ASSERT_EQ(diags.size(), 1u);
  // OnlyPath is not enough here: the wrapper has to be opened to reach the inner diagnostic, whose
  // type names are checked as data besides the text.
  const auto* with = dynamic_cast<const diag::withPath*>(diags[0].get());
  ASSERT_NE(with, nullptr);
  EXPECT_EQ(with->Path().String(), "n");
  const auto* wrong =
      dynamic_cast<const DiagNewAttributeValueIntoWrongType*>(with->Wrapped().get());
  ASSERT_NE(wrong, nullptr);
  EXPECT_EQ(wrong->ValType.name, "basetypes.StringValue");
  EXPECT_EQ(wrong->TargetType.name, "basetypes.Int64Value");
  EXPECT_EQ(diags[0]->Summary(), "Value Conversion Error");
  EXPECT_EQ(diags[0]->Detail(),
            "An unexpected error was encountered trying to convert into a Orvane value. This is "
            "always an error in the provider. Please report the following to the provider "
            "developer:\n\nCannot use attr.Value basetypes.Int64Value, only "
            "basetypes.StringValue is supported because basetypes.StringType is the type in the "
            "schema");
  // The class is checked before the write, so the 7 is still in place.
  EXPECT_TRUE(target.Equal(basetypes::NewInt64Value(7)));
}

TEST(IntoTest, FrameworkTypeRefusesTheWireValue) {
  // The target class fits the type this time, and the failure comes from the type itself: 1.5 is a
  // valid wire number but not an integer. Its message follows the prefix for wire conversions, not
  // the one for building values.
  basetypes::Int64Value target;
  EXPECT_EQ(OnlyDetail(Into(kCtx, kInt64, Num("1.5"), &target, {}, {})),
            std::string(kFromWire) + "Value 1.5 is not an integer.");
}

TEST(IntoTest, TargetsThatAreNotUsable) {
  // The pointer has a type but points nowhere. Into reports this with the type name and the path
  // instead of writing through it.
  std::string* no_text = nullptr;
  EXPECT_EQ(OnlyDetail(Into(kCtx, kString, Str("a"), no_text, {}, path::Path::Root("p"))),
            "An unexpected error was encountered trying to convert the value. This is always an "
            "error in the provider. Please report the following to the provider developer:\n\n"
            "Path: p\nError: target must be a pointer, got std::string*, which is a null pointer");

  // Here the pointer itself is valid, but it points at a nullptr_t, which can't hold a value, so
  // the error differs from that of a null pointer.
  std::nullptr_t nothing = nullptr;
  EXPECT_EQ(OnlyDetail(Into(kCtx, kString, Str("a"), &nothing, {}, {})),
            std::string(kBuild) + "invalid target");

  // Plain char is a type of its own in C++, distinct from the signed char that serves as int8_t,
  // and it has no conversion.
  char letter = 'x';
  EXPECT_EQ(OnlyDetail(Into(kCtx, kString, Str("a"), &letter, {}, {})),
            std::string(kBuild) + "don't know how to reflect ovtypes.String into char");

  // A null only needs the target to have an empty state, so std::any is reset. A known value needs
  // a conversion by kind, which std::any doesn't have.
  std::any any = 3;
  EXPECT_TRUE(Into(kCtx, kString, Null(ovtypes::StringType()), &any, {}, {}).empty());
  EXPECT_FALSE(any.has_value());
  EXPECT_EQ(OnlyDetail(Into(kCtx, kString, Str("a"), &any, {}, {})),
            std::string(kBuild) + "don't know how to reflect ovtypes.String into std::any");

  std::string text;
  // A default-constructed AnyType holds no type. It is reported as an error before the value is
  // looked at through it.
  EXPECT_EQ(OnlyDetail(Into(kCtx, attr::AnyType(), Str("a"), &text, {}, {})),
            std::string(kBuild) + "no framework type describes the value");
}

// A wire value given up (an rvalue) hands its text over; one only lent is
// left as it was.
TEST(IntoTest, TextOfAGivenUpValueIsMoved) {
  // The text has to be long: a string of a few characters may be stored inside the string object,
  // and its buffer address would then change even in a move. A thousand characters force a heap
  // buffer.
  const std::string long_text(1000, 'x');
  ovtypes::Value lent = Str(long_text);
  std::string copied;
  EXPECT_TRUE(Into(kCtx, kString, lent, &copied, {}, path::Path()).empty());
  EXPECT_EQ(copied, long_text);
  EXPECT_EQ(*lent.StringPayload(), long_text);

  ovtypes::Value given = Str(long_text);
  // The address has to be taken before the value is given up. If the same buffer turns up in the
  // target, the text was moved, which equal content alone could not show.
  const char* buffer = given.StringPayload()->data();
  std::string moved;
  EXPECT_TRUE(Into(kCtx, kString, std::move(given), &moved, {}, path::Path()).empty());
  EXPECT_EQ(moved, long_text);
  EXPECT_EQ(moved.data(), buffer) << "the text was copied, not moved";
}

TEST(IntoTest, PayloadOfAnotherKind) {
  // A Number framework type over a String wire value: As refuses it.
  double number = 3;
  const auto diags = Into(kCtx, kNumber, Str("a"), &number, {}, path::Path::Root("x"));
  ASSERT_EQ(diags.size(), 1u);
  const auto* with = dynamic_cast<const diag::withPath*>(diags[0].get());
  ASSERT_NE(with, nullptr);
  const auto* incompatible = dynamic_cast<const DiagIntoIncompatibleType*>(with->Wrapped().get());
  ASSERT_NE(incompatible, nullptr);
  EXPECT_EQ(incompatible->TargetType.name, "double");
  // The diagnostic keeps the refused wire value and the conversion error as data, so a caller can
  // read them without parsing the text.
  EXPECT_TRUE(incompatible->Val.Equal(Str("a")));
  EXPECT_THAT(diags[0]->Detail(),
              StartsWith("An unexpected error was encountered trying to convert ovtypes.Value "
                         "into double. This is always an error in the provider. Please report "
                         "the following to the provider developer:\n\n"));
  // Everything after the first blank line of the detail has to equal the inner error's message.
  // The offset of 2 skips the two newline characters that find stops at.
  EXPECT_EQ(diags[0]->Detail().substr(diags[0]->Detail().find("\n\n") + 2),
            incompatible->Err.Message());
  EXPECT_EQ(number, 3);

  // The reverse mismatch, a number read through the String type, is refused too and leaves the old
  // text in place.
  std::string text = "old";
  EXPECT_FALSE(Into(kCtx, kString, Num("1"), &text, {}, {}).empty());
  EXPECT_EQ(text, "old");
}

// --- Collections -------------------------------------------------------------------

TEST(IntoTest, SetElementsCarryTheirValueInThePath) {
  const ovtypes::Value set = ovtypes::NewValue(ovtypes::Set(ovtypes::StringType()),
                                               std::vector<ovtypes::Value>{Str("a"), Str("b")});
  std::vector<std::string> texts;
  EXPECT_TRUE(Into(kCtx, kStringSet, set, &texts, {}, {}).empty());
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));

  // A set has no positions, so a failing element is named by its value: s[Value("a")] where a list
  // would say s[0]. Both elements fail to become integers, but only the first is reported.
  std::vector<int64_t> numbers;
  const auto diags = Into(kCtx, kStringSet, set, &numbers, {}, path::Path::Root("s"));
  EXPECT_EQ(OnlyPath(diags), "s[Value(\"a\")]");
}

TEST(IntoTest, Tuples) {
  // A vector has one element type, so a tuple can be read into it only when all of the tuple's
  // element types are the same.
  const attr::AnyType same = basetypes::TupleType({kString, kString});
  const ovtypes::Value pair =
      ovtypes::NewValue(ovtypes::Tuple({ovtypes::StringType(), ovtypes::StringType()}),
                        std::vector<ovtypes::Value>{Str("a"), Null(ovtypes::StringType())});
  std::vector<std::optional<std::string>> texts;
  EXPECT_TRUE(Into(kCtx, same, pair, &texts, {}, {}).empty());
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "a");
  EXPECT_FALSE(texts[1].has_value());

  // The pair that fits optional texts fails for plain ones. Its null is the second element, so the
  // path gains the index 1: t[1].
  std::vector<std::string> plain;
  EXPECT_EQ(OnlyPath(Into(kCtx, same, pair, &plain, {}, path::Path::Root("t"))), "t[1]");

  // The first element type sets what is expected of the others, so the message names the String
  // type even though the vector could hold texts only.
  const attr::AnyType mixed = basetypes::TupleType({kString, kNumber});
  const ovtypes::Value mixed_value =
      ovtypes::NewValue(ovtypes::Tuple({ovtypes::StringType(), ovtypes::NumberType()}),
                        std::vector<ovtypes::Value>{Str("a"), Num("1")});
  EXPECT_THAT(OnlyDetail(Into(kCtx, mixed, mixed_value, &plain, {}, {})),
              HasSubstr("cannot reflect ovtypes.Tuple[ovtypes.String, ovtypes.Number] using type "
                        "information provided by basetypes.TupleType, reflection support for "
                        "tuples is limited to multiple elements of the same element type. "
                        "Expected all element types to be basetypes.StringType"));

  const attr::AnyType none = basetypes::TupleType(std::vector<attr::AnyType>{});
  const ovtypes::Value empty = ovtypes::NewValue(ovtypes::Tuple({}), std::vector<ovtypes::Value>{});
  // An empty tuple is valid although no element type is known, because nothing has to be
  // converted. The old element shows that the vector is cleared, not skipped.
  plain = {"old"};
  EXPECT_TRUE(Into(kCtx, none, empty, &plain, {}, {}).empty());
  EXPECT_TRUE(plain.empty());
  // A tuple type without element types cannot describe elements.
  const ovtypes::Value dynamic_list = ovtypes::NewValue(ovtypes::List(ovtypes::StringType()),
                                                        std::vector<ovtypes::Value>{Str("a")});
  EXPECT_THAT(OnlyDetail(Into(kCtx, none, dynamic_list, &plain, {}, {})),
              HasSubstr("cannot reflect ovtypes.List[ovtypes.String] using type information "
                        "provided by basetypes.TupleType, tuple type contained no element types "
                        "but received values"));
}

TEST(IntoTest, ListOfANonCollectionType) {
  // The wire value is a list, but the String type can't say how to read its elements. The
  // framework type decides this, not the wire value, so the texts are not converted.
  std::vector<std::string> texts;
  EXPECT_EQ(OnlyDetail(Into(kCtx, kString, StrList({Str("a")}), &texts, {}, {})),
            std::string(kBuild) +
                "cannot reflect ovtypes.List[ovtypes.String] using type information provided by "
                "basetypes.StringType, basetypes.StringType must be an attr.TypeWithElementType "
                "or attr.TypeWithElementTypes");
}

TEST(IntoTest, MapRefusals) {
  // Two different refusals: first the wire value is not a map, then it is one but the framework
  // type has no element type for it.
  std::map<std::string, std::string> map;
  EXPECT_THAT(OnlyDetail(Into(kCtx, kStringList, StrList({Str("a")}), &map, {}, {})),
              HasSubstr("cannot reflect ovtypes.List[ovtypes.String] into a map, must be a map"));
  const ovtypes::Value wire_map = ovtypes::NewValue(
      ovtypes::Map(ovtypes::StringType()), std::map<std::string, ovtypes::Value>{{"k", Str("v")}});
  EXPECT_THAT(OnlyDetail(Into(kCtx, kString, wire_map, &map, {}, {})),
              HasSubstr("cannot reflect map using type information provided by "
                        "basetypes.StringType, basetypes.StringType must be an "
                        "attr.TypeWithElementType"));
  // Map entries are named by their quoted key in the path. As with lists, a failed entry leaves
  // the previous map whole.
  std::map<std::string, int64_t> numbers = {{"kept", 1}};
  EXPECT_EQ(OnlyPath(Into(kCtx, kStringMap, wire_map, &numbers, {}, path::Path::Root("m"))),
            "m[\"k\"]");
  EXPECT_EQ(numbers, (std::map<std::string, int64_t>{{"kept", 1}}));
}

// --- Records -------------------------------------------------------------------------

struct Labels {
  std::string team;
  static std::string OvsdkTypeName() { return "Labels"; }
  static auto OvsdkFields() { return Fields(Field("team", &Labels::team)); }
};

// This record covers the special table entries. The name "-" keeps note out of the conversion, so
// it must not be expected in the object, and Embed lifts the fields of labels to this level, which
// makes team an attribute next to host and port.
struct Endpoint {
  std::string host;
  int64_t port = 0;
  std::string note = "untouched";
  Labels labels;
  static std::string OvsdkTypeName() { return "Endpoint"; }
  static auto OvsdkFields() {
    return Fields(Field("host", &Endpoint::host), Field("port", &Endpoint::port),
                  Field("-", &Endpoint::note), Embed(&Endpoint::labels));
  }
};

// The member is fine, but its table name has an upper-case letter, which is refused as an
// attribute name. The fault lies in the table, so no wire value can make this record convert.
struct BadTable {
  int64_t a = 0;
  static std::string OvsdkTypeName() { return "BadTable"; }
  static auto OvsdkFields() { return Fields(Field("A", &BadTable::a)); }
};

// The attributes match what Endpoint exposes: team appears directly, without a labels level, and
// note doesn't appear.
const attr::AnyType kEndpointType = basetypes::ObjectType(
    std::map<std::string, attr::AnyType>{{"host", kString}, {"port", kNumber}, {"team", kString}});

// The object type is derived from the attributes given, so leaving one out or adding one changes
// the type as well. The mismatch cases of RecordRefusals depend on this.
ovtypes::Value EndpointWire(std::map<std::string, ovtypes::Value> attributes) {
  std::map<std::string, ovtypes::Type> types;
  // The types have to be collected before the attributes are moved into the value on the next
  // line.
  for (const auto& [name, value] : attributes) types.emplace(name, value.Type());
  return ovtypes::NewValue(ovtypes::Object(types), std::move(attributes));
}

TEST(IntoTest, RecordsAttributeByAttribute) {
  Endpoint endpoint;
  EXPECT_TRUE(Into(kCtx, kEndpointType,
                   EndpointWire({{"host", Str("h")}, {"port", Num("80")}, {"team", Str("t")}}),
                   &endpoint, {}, {})
                  .empty());
  EXPECT_EQ(endpoint.host, "h");
  EXPECT_EQ(endpoint.port, 80);
  EXPECT_EQ(endpoint.labels.team, "t");
  // The default survives because a field named "-" is neither filled nor cleared.
  EXPECT_EQ(endpoint.note, "untouched");
}

TEST(IntoTest, RecordFailuresLeaveTheRecordAsItWas) {
  Endpoint endpoint;
  endpoint.host = "old";
  // "host" converts, then "port" fails: nothing may be written.
  const auto diags =
      Into(kCtx, kEndpointType,
           EndpointWire({{"host", Str("new")}, {"port", Num("1.5")}, {"team", Str("t")}}),
           &endpoint, {}, path::Path::Root("e"));
  EXPECT_EQ(OnlyPath(diags), "e.port");
  EXPECT_EQ(endpoint.host, "old");
  // The port stays at its default and host at "old", so a record is written as a whole or not at
  // all. The path joins the starting point and the attribute name: e.port.
  EXPECT_EQ(endpoint.port, 0);
}

TEST(IntoTest, RecordRefusals) {
  struct Case {
    std::string name;
    attr::AnyType type;
    ovtypes::Value wire;
    std::string cause;
  };
  // Only the last two cases compare names; the first two fail earlier, on the wire value and on
  // the framework type. In the third the object has host alone, so port and team are missing. In
  // the fourth team is missing and zone is extra, and a single message reports both directions.
  const Case cases[] = {
      {"not an object", kString, Str("a"),
       "cannot reflect ovtypes.String into a struct, must be an object"},
      {"type without attributes", kString, EndpointWire({{"host", Str("h")}}),
       "cannot reflect object using type information provided by basetypes.StringType, "
       "basetypes.StringType must be an attr.TypeWithAttributeTypes"},
      {"names only in the record", kEndpointType, EndpointWire({{"host", Str("h")}}),
       "mismatch between struct and object: Struct defines fields not found in object: port and "
       "team."},
      {"names on both sides", kEndpointType,
       EndpointWire({{"host", Str("h")}, {"port", Num("1")}, {"zone", Str("z")}}),
       "mismatch between struct and object: Struct defines fields not found in object: team. "
       "Object defines fields not found in struct: zone."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Endpoint endpoint;
    const std::string detail = OnlyDetail(Into(kCtx, c.type, c.wire, &endpoint, {}, {}));
    EXPECT_EQ(detail,
              "An unexpected error was encountered trying to convert ovtypes.Value into Endpoint. "
              "This is always an error in the provider. Please report the following to the "
              "provider developer:\n\n" +
                  c.cause);
  }
  BadTable bad;
  // The framework type and the wire object agree on a lower-case "a", so only the record's own
  // field table can cause the error.
  const attr::AnyType bad_type =
      basetypes::ObjectType(std::map<std::string, attr::AnyType>{{"a", kNumber}});
  EXPECT_THAT(
      OnlyDetail(Into(kCtx, bad_type,
                      ovtypes::NewValue(ovtypes::Object({{"a", ovtypes::NumberType()}}),
                                        std::map<std::string, ovtypes::Value>{{"a", Num("1")}}),
                      &bad, {}, {})),
      HasSubstr("error retrieving field names from the field table: field 0 of "
                "BadTable: invalid attribute name \"A\""));
}

TEST(IntoTest, ListOfRecords) {
  const attr::AnyType labels_type =
      basetypes::ObjectType(std::map<std::string, attr::AnyType>{{"team", kString}});
  const ovtypes::Type wire_type = ovtypes::Object({{"team", ovtypes::StringType()}});
  // All records share one wire type, as the elements of a list have to.
  const auto labels = [&](const char* team) {
    return ovtypes::NewValue(wire_type, std::map<std::string, ovtypes::Value>{{"team", Str(team)}});
  };
  const ovtypes::Value list = ovtypes::NewValue(
      ovtypes::List(wire_type), std::vector<ovtypes::Value>{labels("a"), labels("b")});
  std::vector<Labels> records;
  EXPECT_TRUE(Into(kCtx, basetypes::ListType(labels_type), list, &records, {}, {}).empty());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].team, "b");

  // The null is inside the second record and not the record itself, so the path goes through the
  // index and then the attribute: l[1].team.
  const ovtypes::Value with_null = ovtypes::NewValue(
      ovtypes::List(wire_type),
      std::vector<ovtypes::Value>{
          labels("a"), ovtypes::NewValue(wire_type, std::map<std::string, ovtypes::Value>{
                                                        {"team", Null(ovtypes::StringType())}})});
  EXPECT_EQ(OnlyPath(Into(kCtx, basetypes::ListType(labels_type), with_null, &records, {},
                          path::Path::Root("l"))),
            "l[1].team");
  EXPECT_EQ(records[0].team, "a");
}

// --- Hooks ---------------------------------------------------------------------------------

// Records what it was told.
struct Converter : ovtypes::ValueConverter {
  std::string seen;
  zestor::Error FromOrvane5Value(const ovtypes::Value& value) override {
    // The pointer is tested before the text is read, because an unknown string reaches this method
    // too. A refusal returns before seen is assigned, so the earlier text stays.
    if (const std::string* text = value.StringPayload(); text != nullptr && *text == "fail") {
      return zestor::Error::New("refused");
    }
    seen = value.String();
    return {};
  }
};

// The holder counts its hook calls and keeps their last arguments, which shows both the order of
// the hooks and whether they ran on the target itself.
struct StateHolder : Unknownable, Nullable {
  int unknown_calls = 0;
  int null_calls = 0;
  bool unknown = false;
  bool null = false;
  bool GetUnknown(const zestor::Context&) const override { return unknown; }
  bool GetNull(const zestor::Context&) const override { return null; }
  ovtypes::Payload GetValue(const zestor::Context&) const override { return "v"; }
  zestor::Error SetUnknown(const zestor::Context&, bool u) override {
    ++unknown_calls;
    unknown = u;
    return {};
  }
  zestor::Error SetNull(const zestor::Context&, bool n) override {
    ++null_calls;
    null = n;
    // This fails if the object is told that it is null while it still counts as unknown, so
    // clearing the unknown state has to come first.
    if (n && unknown) return zestor::Error::New("cannot be both");
    return {};
  }
  zestor::Error SetValue(const zestor::Context&, ovtypes::Payload) override { return {}; }
};

TEST(IntoTest, ValueConverterTargets) {
  Converter converter;
  // No option is needed for the unknown value, unlike for a native target, because the converter
  // is left to deal with it.
  EXPECT_TRUE(Into(kCtx, kString, Unknown(ovtypes::StringType()), &converter, {}, {}).empty());
  EXPECT_EQ(converter.seen, "ovtypes.String<unknown>");
  EXPECT_TRUE(Into(kCtx, kString, Str("x"), &converter, {}, {}).empty());
  EXPECT_EQ(converter.seen, "ovtypes.String<\"x\">");
  // The hook's own message is put after a fixed text, and the check below shows that seen still
  // holds the "x" from the call before.
  EXPECT_EQ(OnlyDetail(Into(kCtx, kString, Str("fail"), &converter, {}, {})),
            std::string(kIntoValue) + "reflection error: refused");
  EXPECT_EQ(converter.seen, "ovtypes.String<\"x\">");
}

TEST(IntoTest, UnknownableAndNullableTargets) {
  StateHolder holder;
  EXPECT_TRUE(Into(kCtx, kString, Unknown(ovtypes::StringType()), &holder, {}, {}).empty());
  EXPECT_TRUE(holder.unknown);
  EXPECT_EQ(holder.unknown_calls, 1);
  EXPECT_EQ(holder.null_calls, 0);  // done after the unknown hook

  // For a null, SetUnknown is called first with false and then SetNull with true, which gives one
  // call each. An unknown value ends at the first hook, so the null hook isn't reached above.
  StateHolder null_holder;
  EXPECT_TRUE(Into(kCtx, kString, Null(ovtypes::StringType()), &null_holder, {}, {}).empty());
  EXPECT_FALSE(null_holder.unknown);
  EXPECT_TRUE(null_holder.null);
  EXPECT_EQ(null_holder.unknown_calls, 1);
  EXPECT_EQ(null_holder.null_calls, 1);

  // A known value passes both hooks and then needs a conversion by kind,
  // which a plain hook class has none of; the target stays as it was.
  StateHolder known;
  // Null starts as true so that a SetNull(false) on the target would show. The flag and the call
  // count are both unchanged afterwards, so a failed conversion leaves no trace of the hooks.
  known.null = true;
  EXPECT_THAT(OnlyDetail(Into(kCtx, kString, Str("a"), &known, {}, {})),
              HasSubstr("don't know how to reflect ovtypes.String into"));
  EXPECT_TRUE(known.null);
  EXPECT_EQ(known.null_calls, 0);
}

TEST(IntoTest, HookErrors) {
  // The value passed in is known, yet the error from SetUnknown comes through: the hook is also
  // called to say that a value is not unknown, and its failure ends the conversion.
  struct Failing : Unknownable {
    bool GetUnknown(const zestor::Context&) const override { return false; }
    ovtypes::Payload GetValue(const zestor::Context&) const override { return nullptr; }
    zestor::Error SetUnknown(const zestor::Context&, bool) override {
      return zestor::Error::New("no");
    }
    zestor::Error SetValue(const zestor::Context&, ovtypes::Payload) override { return {}; }
  };
  Failing failing;
  EXPECT_EQ(OnlyDetail(Into(kCtx, kString, Str("a"), &failing, {}, {})),
            std::string(kIntoValue) + "reflection error: no");
}

// --- Validation hooks ------------------------------------------------------------------------

TEST(IntoTest, ValidationHooksOfFrameworkClassTargets) {
  const attr::AnyType validated = testing::ValidatedStringType();
  basetypes::StringValue text = basetypes::NewStringValue("old");
  EXPECT_TRUE(Into(kCtx, validated, Str("good"), &text, {}, {}).empty());
  EXPECT_TRUE(text.Equal(basetypes::NewStringValue("good")));
  // The diagnostic comes from the validation and keeps its own summary, so OnlyDetail, which
  // expects a conversion error, can't be used. The rejected text isn't stored: "good" from the
  // call before remains.
  const auto diags = Into(kCtx, validated, Str("bad"), &text, {}, path::Path::Root("v"));
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0]->Summary(), "Rejected");
  EXPECT_TRUE(text.Equal(basetypes::NewStringValue("good")));

  // The value's own hook wins over the type's.
  const attr::AnyType self_checked = testing::SelfCheckedType();
  testing::SelfCheckedValue checked;
  EXPECT_TRUE(Into(kCtx, self_checked, Str("fine"), &checked, {}, {}).empty());
  // The summary shows which hook spoke: "Self Rejected" comes from the value, and it is the only
  // diagnostic, so the type's hook adds none of its own.
  const auto worse = Into(kCtx, self_checked, Str("worse"), &checked, {}, {});
  ASSERT_EQ(worse.size(), 1u);
  EXPECT_EQ(worse[0]->Summary(), "Self Rejected");
}

TEST(IntoTest, FrameworkValueClassesInsideCollections) {
  // Unlike std::string elements, framework values can hold a null themselves, so a null element
  // gives a null entry and doesn't stop the list.
  std::vector<basetypes::StringValue> values;
  EXPECT_TRUE(
      Into(kCtx, kStringList, StrList({Str("a"), Null(ovtypes::StringType())}), &values, {}, {})
          .empty());
  ASSERT_EQ(values.size(), 2u);
  EXPECT_TRUE(values[0].Equal(basetypes::NewStringValue("a")));
  EXPECT_TRUE(values[1].IsNull());

  // The holder of any class takes the built value whatever its class.
  attr::AnyValue any;
  EXPECT_TRUE(Into(kCtx, kInt64, Num("3"), &any, {}, {}).empty());
  ASSERT_TRUE(any.has_value());
  EXPECT_TRUE(any->Equal(basetypes::NewInt64Value(3)));
  // The same holder held an Int64Value before and now takes an unknown string, so its earlier
  // content puts no limit on the class that may follow.
  EXPECT_TRUE(Into(kCtx, kString, Unknown(ovtypes::StringType()), &any, {}, {}).empty());
  EXPECT_TRUE(any->IsUnknown());
}

TEST(IsGenericAttrValueTest, OnlyTheHolderOfAnyValue) {
  attr::AnyValue any;
  basetypes::StringValue string_value;
  std::string text;
  EXPECT_TRUE(IsGenericAttrValue(kCtx, &any));
  // A null pointer still gives true, so the answer depends on the pointer's type and not on an
  // object behind it.
  EXPECT_TRUE(IsGenericAttrValue(kCtx, static_cast<attr::AnyValue*>(nullptr)));
  EXPECT_FALSE(IsGenericAttrValue(kCtx, &string_value));
  EXPECT_FALSE(IsGenericAttrValue(kCtx, &text));
}

}  // namespace
}  // namespace reflect
