// The value-state and collection checks through the framework's call path.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "internal/provider/check_test_call.h"
#include "protocol/ovtypes/payload.h"
#include "protocol/ovtypes/type.h"
#include "protocol/ovtypes/value.h"

namespace provider {
namespace {

using calltest::CallCheckFunction;
using calltest::CheckCase;
using calltest::MsgPackArgument;
using calltest::StringArgument;
using calltest::StringListArgument;
using calltest::StringMapArgument;

// A value of any type in the Dynamic parameter's slot: wrapped with its type.
ovprotov6::DynamicValue Dynamic(const ovtypes::Value& value) {
  return calltest::ValueArgument(value, ovtypes::DynamicPseudoType());
}

ovtypes::Value Text(const std::string& text) {
  return ovtypes::NewValue(ovtypes::StringType(), text);
}

// Only the outermost value decides: a null of a concrete type counts as null just like an untyped
// one, while empty, zero and false values and collections that merely contain a null do not.
TEST(ValueStateFunctionsTest, NullAndNotNull) {
  using ovtypes::NewValue;
  // The null list, the empty list and the list holding a null share this type, so they differ in
  // their value alone.
  const ovtypes::Type kStringList = ovtypes::List(ovtypes::StringType());
  const ovtypes::Type kObject = ovtypes::Object({{"a", ovtypes::StringType()}});
  // The flag is the answer expected from "null"; the one expected from "not_null" is derived from
  // it by negation.
  struct Case {
    const char* label;
    ovprotov6::DynamicValue argument;
    bool null;
  };
  // The unknown of the dynamic type is built with an explicit length of 3, because its bytes
  // include zeros and a plain C string would end after the first byte.
  const Case kCases[] = {
      {"null of the dynamic type", MsgPackArgument("\xc0"), true},
      {"null as JSON", calltest::JSONArgument("null"), true},
      {"null String", Dynamic(NewValue(ovtypes::StringType(), nullptr)), true},
      {"null list", Dynamic(NewValue(kStringList, nullptr)), true},
      {"null object", Dynamic(NewValue(kObject, nullptr)), true},
      {"null Number", Dynamic(NewValue(ovtypes::NumberType(), nullptr)), true},
      {"empty text", Dynamic(Text("")), false},
      {"zero", Dynamic(NewValue(ovtypes::NumberType(), 0)), false},
      {"false", Dynamic(NewValue(ovtypes::BoolType(), false)), false},
      {"empty list", Dynamic(NewValue(kStringList, std::vector<ovtypes::Value>{})), false},
      {"empty object",
       Dynamic(NewValue(ovtypes::Object({}), std::map<std::string, ovtypes::Value>{})), false},
      {"list holding a null",
       Dynamic(NewValue(
           kStringList,
           std::vector<ovtypes::Value>{Text("a"), NewValue(ovtypes::StringType(), nullptr)})),
       false},
      {"object holding a null",
       Dynamic(NewValue(
           kObject,
           std::map<std::string, ovtypes::Value>{{"a", NewValue(ovtypes::StringType(), nullptr)}})),
       false},
      // Outside the host's contract, but still a clean answer.
      {"unknown of the dynamic type", MsgPackArgument(std::string("\xd4\x00\x00", 3)), false},
      {"unknown String", Dynamic(NewValue(ovtypes::StringType(), ovtypes::UnknownValue)), false},
  };
  std::vector<CheckCase> cases;
  // Each argument is put to both functions, which must disagree: "zero" expects false from "null"
  // and true from "not_null".
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    cases.push_back({"null", {c.argument}, c.null});
    cases.push_back({"not_null", {c.argument}, !c.null});
  }
  calltest::ExpectCheckResults(cases);
}

TEST(ValueStateFunctionsTest, TrueAndFalse) {
  // Both booleans go to both functions, so one that ignored its argument would fail. In the last
  // case the JSON string "false" is first converted to the boolean false, for which the "false"
  // function answers true.
  calltest::ExpectCheckResults({
      {"true", {calltest::BoolArgument(true)}, true},
      {"true", {calltest::BoolArgument(false)}, false},
      {"false", {calltest::BoolArgument(false)}, true},
      {"false", {calltest::BoolArgument(true)}, false},
      // The JSON form also carries booleans as 0/1 and as strings.
      {"true", {calltest::JSONArgument("1")}, true},
      {"false", {calltest::JSONArgument("\"false\"")}, true},
  });
}

// The list first, the element second.
TEST(ValueStateFunctionsTest, Contains) {
  // An element matches only as a whole and in the same case, so "ab" does not contain "a" and "B"
  // is not found next to "b". The empty text gets no special treatment: it is found in a list that
  // has it as an element and not in an empty list. Repeated elements change nothing.
  calltest::ExpectCheckResults({
      {"contains", {StringListArgument({}), StringArgument("a")}, false},
      {"contains", {StringListArgument({}), StringArgument("")}, false},
      {"contains", {StringListArgument({"a", "b"}), StringArgument("b")}, true},
      {"contains", {StringListArgument({"a", "b"}), StringArgument("a")}, true},
      {"contains", {StringListArgument({"a", "b"}), StringArgument("B")}, false},
      {"contains", {StringListArgument({"a", "b"}), StringArgument("")}, false},
      {"contains", {StringListArgument({""}), StringArgument("")}, true},
      {"contains", {StringListArgument({"ab"}), StringArgument("a")}, false},
      {"contains", {StringListArgument({"a", "a"}), StringArgument("a")}, true},
  });
}

// The key or value first, the map second.
TEST(ValueStateFunctionsTest, KeyAndValue) {
  // With the single entry "a" = "1", "key" finds "a" but not "1", and "value" is tested the other
  // way round, which catches a search on the wrong side of the entry. The empty text counts as a
  // key or value only when an entry really has it.
  calltest::ExpectCheckResults({
      {"key", {StringArgument("a"), StringMapArgument({{"a", "1"}})}, true},
      {"key", {StringArgument("1"), StringMapArgument({{"a", "1"}})}, false},
      {"key", {StringArgument("A"), StringMapArgument({{"a", "1"}})}, false},
      {"key", {StringArgument(""), StringMapArgument({})}, false},
      {"key", {StringArgument("a"), StringMapArgument({})}, false},
      {"key", {StringArgument(""), StringMapArgument({{"", "x"}})}, true},
      {"value", {StringArgument("1"), StringMapArgument({{"a", "1"}, {"b", "2"}})}, true},
      {"value", {StringArgument("2"), StringMapArgument({{"a", "1"}, {"b", "2"}})}, true},
      {"value", {StringArgument("a"), StringMapArgument({{"a", "1"}, {"b", "2"}})}, false},
      {"value", {StringArgument("x"), StringMapArgument({})}, false},
      {"value", {StringArgument(""), StringMapArgument({{"a", ""}})}, true},
  });
}

// A collection holding a null or unknown element cannot be read into texts:
// the conversion error comes back as the function error, and the result is
// left unknown.
TEST(ValueStateFunctionsTest, CollectionWithAbsentElementFails) {
  const ovtypes::Value kNull = ovtypes::NewValue(ovtypes::StringType(), nullptr);
  const ovtypes::Value kUnknown = ovtypes::NewValue(ovtypes::StringType(), ovtypes::UnknownValue);
  const ovtypes::Type kList = ovtypes::List(ovtypes::StringType());
  const ovtypes::Type kMap = ovtypes::Map(ovtypes::StringType());
  // The detail is the part of the error text that tells a null element from an unknown one.
  struct Case {
    const char* function;
    std::vector<ovprotov6::DynamicValue> arguments;
    std::string detail;
  };
  // In the first case the wanted "a" stands before the null, yet an error is still expected: the
  // whole list is converted before the search begins, so an early match cannot hide a bad element.
  const Case kCases[] = {
      {"contains",
       {calltest::ValueArgument(
            ovtypes::NewValue(kList, std::vector<ovtypes::Value>{Text("a"), kNull})),
        StringArgument("a")},
       "Received null value"},
      {"contains",
       {calltest::ValueArgument(ovtypes::NewValue(kList, std::vector<ovtypes::Value>{kUnknown})),
        StringArgument("a")},
       "Received unknown value"},
      {"key",
       {StringArgument("a"), calltest::ValueArgument(ovtypes::NewValue(
                                 kMap, std::map<std::string, ovtypes::Value>{{"a", kNull}}))},
       "Received null value"},
      {"value",
       {StringArgument("a"), calltest::ValueArgument(ovtypes::NewValue(
                                 kMap, std::map<std::string, ovtypes::Value>{{"a", kUnknown}}))},
       "Received unknown value"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.function);
    // The call is made directly here because both the error and the result of the same outcome are
    // examined.
    const calltest::CallOutcome outcome = CallCheckFunction(c.function, c.arguments);
    // This has to be an ASSERT: the lines below dereference the error. A failure leaves the whole
    // test, so the remaining cases are not run.
    ASSERT_TRUE(outcome.error.has_value());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test; a
    // text with the prefix further on gives npos.
    EXPECT_EQ(outcome.error->Text.rfind("Value Conversion Error: ", 0), 0u) << outcome.error->Text;
    // The detail may stand anywhere in the text, so the wording around it can change without
    // breaking the test.
    EXPECT_NE(outcome.error->Text.find(c.detail), std::string::npos) << outcome.error->Text;
    // The qualifier matters: a bare kUnknown would name the local list element above, not the call
    // result to compare with.
    EXPECT_EQ(outcome.result, calltest::kUnknown);
  }
}

}  // namespace
}  // namespace provider
