/*
 * Exercises the decoder that turns wire arguments into framework values, from the argument count
 * check through to the values a function reads back. The small helpers build wire arguments as
 * msgpack or JSON, and Decode hands them to the decoder together with a function definition
 * written out in the test. Most checks compare the whole error, its text and its argument
 * position, because both are part of the result. Two patterns recur: a structural fault ends
 * decoding at once with no data, while validation faults accumulate over the remaining arguments.
 * A fixture captures log output in memory for the trace entries, and the last test feeds randomly
 * damaged bytes to the decoder.
 */
#include "framework/internal/fromproto6/arguments_data.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/function/bool_parameter.h"
#include "framework/function/bool_return.h"
#include "framework/function/dynamic_parameter.h"
#include "framework/function/function.h"
#include "framework/function/int64_parameter.h"
#include "framework/function/list_parameter.h"
#include "framework/function/map_parameter.h"
#include "framework/function/number_parameter.h"
#include "framework/function/string_parameter.h"
#include "framework/function/test_fakes.h"
#include "framework/internal/logging/framework_context.h"
#include "framework/types/basetypes/bool_type.h"
#include "framework/types/basetypes/bool_value.h"
#include "framework/types/basetypes/dynamic_value.h"
#include "framework/types/basetypes/int64_value.h"
#include "framework/types/basetypes/list_value.h"
#include "framework/types/basetypes/map_value.h"
#include "framework/types/basetypes/number_value.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/string_value.h"
#include "framework/types/basetypes/test_values.h"
#include "framework/types/basetypes/tuple_value.h"
#include "logging/ovsdklog/testing/json_records.h"
#include "protocol/internal/logging/protocol_context.h"

namespace fromproto6 {
namespace {

using basetypes::testing::Num;
using function::FuncError;
using function::NewArgumentFuncError;
using function::NewFuncError;
using ovprotov6::DynamicValue;

// Leading text of a count mismatch. It ends in a blank line, after which the decoder adds the
// expected and the given number, so a test appends just those two lines.
const std::string U =
    "Unexpected Function Arguments Data: The provider received an unexpected number of function "
    "arguments from Orvane for the given function definition. This is always an issue in "
    "orvane-plugin-framework or Orvane itself and should be reported to the provider "
    "developers.\n\n";
// Leading text for faults found before a framework value is built: bytes that don't unmarshal and
// parameters without a type. A failing conversion by a custom type has a different wording, so
// this constant can't be reused there.
const std::string C =
    "Unable to Convert Function Argument: An unexpected error was encountered when converting the "
    "function argument from the protocol type. This is always an issue in orvane-plugin-framework "
    "used to implement the provider and should be reported to the provider developers.\n\nPlease "
    "report this to the provider developer:\n\n";
// Leading text for a value that is not of the kind its parameter's validators work on. Whoever
// changes the decoder's wording must change these constants to the same letter, since the tests
// compare complete strings.
const std::string I =
    "Invalid Argument Type: An unexpected error was encountered when converting the function "
    "argument from the protocol type. This is always an issue in orvane-plugin-framework used to "
    "implement the provider and should be reported to the provider developers.\n\nPlease report "
    "this to the provider developer:\n\n";

// Encodes a wire value against its own type. A failed encoding is recorded as a test failure
// without ending the test; the argument then carries empty bytes, which the decoder refuses as
// well.
DynamicValue MsgPack(const ovtypes::Value& value) {
  zestor::Result<std::string> bytes = value.MarshalMsgPack(value.Type());
  if (!bytes.ok()) ADD_FAILURE() << bytes.error().Message();
  return DynamicValue{.MsgPack = bytes.ok() ? *bytes : std::string(), .JSON = std::nullopt};
}
// Wraps raw bytes without checking them, so malformed input can be passed too. A plain literal
// converts to std::string up to its first zero byte; bytes that contain zeros need the constructor
// with an explicit length.
DynamicValue Bytes(std::string bytes) {
  return DynamicValue{.MsgPack = std::move(bytes), .JSON = std::nullopt};
}
// Sets the JSON field and leaves MsgPack absent, which is how the decoder is steered to the JSON
// encoding.
DynamicValue Json(std::string json) {
  return DynamicValue{.MsgPack = std::nullopt, .JSON = std::move(json)};
}
DynamicValue Str(std::string text) { return MsgPack(basetypes::testing::WireString(text)); }

// Calls the overload for entries that are present: the vector converts to a span of DynamicValue.
// The default context has no logging set up; the tests that look at log entries pass their own.
std::pair<function::ArgumentsData, std::optional<FuncError>> Decode(
    const std::vector<DynamicValue>& arguments, const function::Definition& definition,
    const zestor::Context& ctx = zestor::Context()) {
  return ArgumentsData(ctx, arguments, definition);
}

// A string validator that records what it saw and fails on one text.
class RecordingValidator final : public function::StringParameterValidator {
 public:
  RecordingValidator(std::string refuse, std::string message)
      : refuse_(std::move(refuse)), message_(std::move(message)) {}
  // Records the argument before judging it, so a refused text shows up in the list too. The
  // position is the one the decoder put in the request, which gives entries such as "1:x".
  void ValidateParameterString(
      const zestor::Context&, const function::StringParameterValidatorRequest& request,
      function::StringParameterValidatorResponse* response) const override {
    seen.push_back(std::to_string(request.ArgumentPosition) + ":" + request.Value.ValueString());
    if (request.Value.ValueString() == refuse_) response->Error = NewFuncError(message_);
  }
  // Mutable because validators are called through a const method. Entries pile up over several
  // decodes with the same validator, so a test that reuses one must compare the list before the
  // next decode or expect the sum.
  mutable std::vector<std::string> seen;

 private:
  std::string refuse_;
  std::string message_;
};

// Without a variadic parameter the count must match exactly; with one, the positional parameters
// are just a minimum. The two situations have different wordings, "Expected function arguments"
// and "Expected minimum function arguments".
TEST(ArgumentsDataDecodeTest, CountMismatches) {
  const function::Definition one{.Parameters = {function::StringParameter{.Name = "a"}}};
  const function::Definition two_and_variadic{
      .Parameters = {function::StringParameter{.Name = "a"},
                     function::StringParameter{.Name = "b"}},
      .VariadicParameter = function::StringParameter{.Name = "rest"}};
  struct Case {
    const char* name;
    const function::Definition* definition;
    size_t arguments;
    std::string want;
  };
  // With two positional parameters and a variadic one, one argument is below the minimum of 2 and
  // fails. Zero arguments fail the same way, although the variadic part could be empty.
  const std::vector<Case> cases = {
      {"one too many", &one, 2, U + "Expected function arguments: 1\nGiven function arguments: 2"},
      {"none for one", &one, 0, U + "Expected function arguments: 1\nGiven function arguments: 0"},
      {"some for none", new function::Definition(), 3,
       U + "Expected function arguments: 0\nGiven function arguments: 3"},
      {"below the minimum", &two_and_variadic, 1,
       U + "Expected minimum function arguments: 2\nGiven function arguments: 1"},
      {"none below the minimum", &two_and_variadic, 0,
       U + "Expected minimum function arguments: 2\nGiven function arguments: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The argument bytes are never looked at: undecodable ones give the same error.
    const std::vector<DynamicValue> arguments(c.arguments, Bytes("\xc1"));
    const auto [data, error] = Decode(arguments, *c.definition);
    // A count error belongs to the call as a whole, so it carries no argument position.
    EXPECT_EQ(error, NewFuncError(c.want));
    EXPECT_TRUE(data.Values().empty());
  }
  // Releases the definition allocated inside the table. The index is tied to the order of the
  // rows: a row inserted before "some for none" would make this delete the address of a local
  // variable.
  delete cases[2].definition;
}

// Zero parameters and zero arguments decode successfully into empty data. The fault surfaces
// later, when a function still tries to read an argument from it.
TEST(ArgumentsDataDecodeTest, NoParametersNoArguments) {
  const auto [data, error] = Decode({}, function::Definition{});
  EXPECT_EQ(error, std::nullopt);
  EXPECT_TRUE(data.Values().empty());
  std::string target;
  const std::optional<FuncError> get_error = data.Get(zestor::Context(), &target);
  ASSERT_TRUE(get_error.has_value());
  EXPECT_NE(get_error->Text.find("Function does not have argument data."), std::string::npos);
}

// Decodes one argument per parameter kind in a single call. Most arguments are msgpack; the last
// two parameters repeat the string and number kinds with JSON input, since the encoding is chosen
// per argument and not per call.
TEST(ArgumentsDataDecodeTest, EveryParameterKindInBothEncodings) {
  using namespace basetypes::testing;
  const attr::AnyType s = basetypes::StringType();
  const function::Definition definition{
      .Parameters = {function::StringParameter{.Name = "s"}, function::NumberParameter{.Name = "n"},
                     function::BoolParameter{.Name = "b"}, function::Int64Parameter{.Name = "i"},
                     function::ListParameter{.ElementType = s, .Name = "l"},
                     function::MapParameter{.ElementType = s, .Name = "m"},
                     function::DynamicParameter{.Name = "d"},
                     function::StringParameter{.Name = "json"},
                     function::NumberParameter{.Name = "json_number"}},
  };
  // Rows correspond to the parameters by position. The dynamic argument is a two-element array
  // (0x92): a binary of 8 bytes (0xc4 0x08) holding the type as the JSON text "string", quotes
  // included, then the one-character string x. That makes 1 + 2 + 8 + 2 = 13 bytes, the length
  // passed to the constructor.
  const std::vector<DynamicValue> arguments = {
      Str("text"),
      MsgPack(WireNumber("2.5")),
      MsgPack(WireBool(true)),
      MsgPack(WireNumber("-42")),
      MsgPack(WireList(ovtypes::StringType(), {WireString("a"), WireString("b")})),
      MsgPack(WireMap(ovtypes::StringType(), {{"k", WireString("v")}})),
      Bytes(std::string("\x92\xc4\x08\"string\"\xa1x", 13)),
      Json("\"from json\""),
      Json("1e3"),
  };
  const auto [data, error] = Decode(arguments, definition);
  ASSERT_EQ(error, std::nullopt);
  // The expected values show the conversion of each kind: the wire number -42 becomes an Int64
  // value, the JSON number 1e3 equals 1000, and the dynamic argument wraps a string value rather
  // than being one.
  const std::vector<attr::AnyValue> want = {
      basetypes::NewStringValue("text"),
      basetypes::NewNumberValue(Num("2.5")),
      basetypes::NewBoolValue(true),
      basetypes::NewInt64Value(-42),
      basetypes::NewListValueMust(s,
                                  {basetypes::NewStringValue("a"), basetypes::NewStringValue("b")}),
      basetypes::NewMapValueMust(s, {{"k", basetypes::NewStringValue("v")}}),
      basetypes::NewDynamicValue(basetypes::NewStringValue("x")),
      basetypes::NewStringValue("from json"),
      basetypes::NewNumberValue(Num("1000")),
  };
  EXPECT_TRUE(data.Equal(function::NewArgumentsData(want)));
}

// Null and unknown arguments decode into null and unknown values of the parameter's type. The
// definitions here set no option for them, so a function can meet such values unless something
// other than the decoder stops them.
TEST(ArgumentsDataDecodeTest, NullAndUnknownArgumentsPass) {
  const function::Definition definition{.Parameters = {function::StringParameter{.Name = "a"},
                                                       function::NumberParameter{.Name = "b"},
                                                       function::DynamicParameter{.Name = "c"}}};
  // 0xc0 is the msgpack null. The second argument is an extension value, 0xd4 with two zero bytes,
  // which decodes as unknown; its length of 3 is spelled out because the zeros would otherwise end
  // the string early.
  const auto [data, error] =
      Decode({Bytes("\xc0"), Bytes(std::string("\xd4\x00\x00", 3)), Json("null")}, definition);
  ASSERT_EQ(error, std::nullopt);
  ASSERT_EQ(data.Values().size(), 3u);
  EXPECT_TRUE(data.Values()[0]->Equal(basetypes::NewStringNull()));
  EXPECT_TRUE(data.Values()[1]->Equal(basetypes::NewNumberUnknown()));
  EXPECT_TRUE(data.Values()[2]->IsNull());
}

// Whatever follows the positional arguments is gathered into a single trailing value. The number
// of decoded values therefore depends on the definition and not on the call: it is 2 here for one,
// two or three arguments.
TEST(ArgumentsDataDecodeTest, VariadicArgumentsBecomeOneTuple) {
  const attr::AnyType s = basetypes::StringType();
  const function::Definition definition{
      .Parameters = {function::NumberParameter{.Name = "first"}},
      .VariadicParameter = function::StringParameter{.Name = "rest"}};
  const DynamicValue number = MsgPack(basetypes::testing::WireNumber("1"));
  struct Case {
    const char* name;
    std::vector<DynamicValue> arguments;
    std::vector<attr::AnyValue> tuple;
  };
  const std::vector<Case> cases = {
      {"none", {number}, {}},
      {"one", {number, Str("a")}, {basetypes::NewStringValue("a")}},
      {"two",
       {number, Str("a"), Str("b")},
       {basetypes::NewStringValue("a"), basetypes::NewStringValue("b")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [data, error] = Decode(c.arguments, definition);
    ASSERT_EQ(error, std::nullopt);
    ASSERT_EQ(data.Values().size(), 2u);
    EXPECT_TRUE(data.Values()[0]->Equal(basetypes::NewNumberValue(Num("1"))));
    // A tuple has one element type per element, so the string type is repeated to the tuple's
    // size. For two further arguments that is two types and two values; for none, both lists are
    // empty.
    const basetypes::TupleValue want =
        basetypes::NewTupleValueMust(std::vector<attr::AnyType>(c.tuple.size(), s), c.tuple);
    EXPECT_TRUE(data.Values()[1]->Equal(want)) << data.Values()[1]->String();
  }
  // Only a variadic parameter and no argument: one empty tuple.
  const auto [data, error] =
      Decode({}, function::Definition{.VariadicParameter = function::StringParameter{}});
  ASSERT_EQ(error, std::nullopt);
  ASSERT_EQ(data.Values().size(), 1u);
  EXPECT_TRUE(data.Values()[0]->Equal(basetypes::NewTupleValueMust({}, {})));
}

// The decoder delivers a tuple, yet a function can read it into a plain vector of strings, because
// the elements share one type. Get takes one target per decoded value, here two targets for three
// arguments.
TEST(ArgumentsDataDecodeTest, VariadicArgumentsReadIntoAList) {
  const function::Definition definition{
      .Parameters = {function::NumberParameter{.Name = "first"}},
      .VariadicParameter = function::StringParameter{.Name = "rest"}};
  const auto [data, error] =
      Decode({MsgPack(basetypes::testing::WireNumber("3")), Str("a"), Str("b")}, definition);
  ASSERT_EQ(error, std::nullopt);
  ovtypes::Number first;
  std::vector<std::string> rest;
  EXPECT_EQ(data.Get(zestor::Context(), &first, &rest), std::nullopt);
  EXPECT_EQ(first.Compare(Num("3")), 0);
  EXPECT_EQ(rest, (std::vector<std::string>{"a", "b"}));
}

// A variadic function: whether every further text starts with the first one.
class AllStartWithFunction final : public function::Function {
 public:
  void Metadata(const zestor::Context&, const function::MetadataRequest&,
                function::MetadataResponse* response) const override {
    response->Name = "all_start_with";
  }
  void Definition(const zestor::Context&, const function::DefinitionRequest&,
                  function::DefinitionResponse* response) const override {
    response->Definition = function::Definition{
        .Parameters = {function::StringParameter{.Name = "prefix"}},
        .VariadicParameter = function::StringParameter{.Name = "strings"},
        .Return = function::BoolReturn{},
    };
  }
  // Leaves when the arguments can't be read, because prefix and strings would not hold the call's
  // values. The errors are concatenated with the one already in the response so that an earlier
  // error isn't overwritten.
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override {
    std::string prefix;
    std::vector<std::string> strings;
    response->Error =
        function::ConcatFuncErrors(response->Error, request.Arguments.Get(ctx, &prefix, &strings));
    if (response->Error) return;
    // Starts at true, so a call with a prefix and nothing else yields true. One text without the
    // prefix turns the result false for good, as each step combines with the previous one.
    bool all = true;
    for (const std::string& s : strings) all = all && s.starts_with(prefix);
    response->Error = function::ConcatFuncErrors(response->Error, response->Result.Set(ctx, all));
  }
};

// Follows a call through its stages in order: definition, definition check, decoding, an empty
// result made from the return definition, then Run. Run's part is skipped for the calls whose
// arguments are to be refused.
TEST(ArgumentsDataDecodeTest, VariadicFunctionEndToEnd) {
  const AllStartWithFunction fn;
  function::DefinitionResponse definition;
  fn.Definition(zestor::Context(), {}, &definition);
  function::DefinitionValidateResponse validation;
  definition.Definition.ValidateImplementation(zestor::Context(), {"all_start_with"}, &validation);
  EXPECT_TRUE(validation.Diagnostics.empty());
  struct Case {
    std::vector<DynamicValue> arguments;
    std::optional<bool> want;  // absent: decoding fails
  };
  // For "ab", "abc", "b" the last text lacks the prefix, so the result is false. The empty call
  // misses the one positional argument. In the last row the byte 0xc3 is a msgpack true, which
  // doesn't unmarshal as a string, so the variadic argument fails.
  const std::vector<Case> cases = {
      {{Str("ab")}, true},
      {{Str("ab"), Str("abc"), Str("abd")}, true},
      {{Str("ab"), Str("abc"), Str("b")}, false},
      {{}, std::nullopt},
      {{Str("ab"), Bytes("\xc3")}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.size());
    const auto [data, error] = Decode(c.arguments, definition.Definition);
    ASSERT_EQ(error.has_value(), !c.want.has_value());
    if (error) continue;
    // The result data has to come from the return definition before Run starts, since Run sets its
    // value on this object instead of creating one. An error from this step is put into the
    // response and would be reported by the check after Run.
    auto [initial, initial_error] = definition.Definition.Return->NewResultData(zestor::Context());
    function::RunResponse response{.Error = initial_error, .Result = initial};
    fn.Run(zestor::Context(), function::RunRequest{.Arguments = data}, &response);
    EXPECT_EQ(response.Error, std::nullopt);
    EXPECT_TRUE(response.Result.Equal(function::NewResultData(basetypes::NewBoolValue(*c.want))));
  }
}

// A structural fault means an argument has no usable value. Each case breaks the second of three
// arguments and expects position 1, the index counted from zero.
TEST(ArgumentsDataDecodeTest, StructuralFailuresStopAtTheFirstArgument) {
  const function::Definition three{.Parameters = {function::StringParameter{.Name = "a"},
                                                  function::NumberParameter{.Name = "b"},
                                                  function::StringParameter{.Name = "c"}}};
  const std::string wrong_kind = Str("not a number").MsgPack.value();
  // The byte 0xa5 announces a string of five bytes but two follow. The literal is split because a
  // and b are hexadecimal digits and would otherwise be read as part of the escape.
  const std::string truncated =
      "\xa5"
      "ab";
  const ovtypes::Type number = ovtypes::NumberType();
  struct Case {
    const char* name;
    DynamicValue second;
  };
  const std::vector<Case> cases = {
      {"reserved byte", Bytes("\xc1")}, {"empty bytes", Bytes("")},
      {"truncated", Bytes(truncated)},  {"string for number", Bytes(wrong_kind)},
      {"bad json", Json("{")},          {"no bytes at all", DynamicValue{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Unmarshals the same argument directly to obtain the reason. The test then pins the decoder's
    // own part, the prefix and the position, while the reason may be worded in whatever way
    // Unmarshal does it. The assertion also makes sure that the case really is broken.
    zestor::Result<ovtypes::Value> direct = c.second.Unmarshal(number);
    ASSERT_FALSE(direct.ok());
    // The third argument is broken too, but decoding stops at the second.
    const auto [data, error] = Decode({Str("ok"), c.second, Bytes("\xc1")}, three);
    EXPECT_EQ(error,
              NewArgumentFuncError(1, C + "Unable to unmarshal DynamicValue at position 1: " +
                                          direct.error().Message()));
    // The first argument decoded properly, yet its value is not handed out: a structural fault
    // drops what was gathered before it.
    EXPECT_TRUE(data.Values().empty());
  }
  // Pins the reason for an argument with neither encoding as literal text, because the loop above
  // takes its reasons from Unmarshal and would not notice a change in them.
  EXPECT_EQ(DynamicValue{}.Unmarshal(number).error().Message(),
            "DynamicValue had no JSON or msgpack data set");
}

// Covers the overload for lists whose entries may be absent. A list in which each entry is present
// decodes as usual, and an absent entry gets the same message as a DynamicValue with neither field
// set.
TEST(ArgumentsDataDecodeTest, AbsentWireEntries) {
  const function::Definition two{.Parameters = {function::StringParameter{.Name = "a"},
                                                function::StringParameter{.Name = "b"}}};
  const std::vector<std::optional<DynamicValue>> present = {Str("x"), Str("y")};
  const auto [data, error] = ArgumentsData(zestor::Context(), present, two);
  EXPECT_EQ(error, std::nullopt);
  EXPECT_EQ(data.Values().size(), 2u);

  const std::vector<std::optional<DynamicValue>> absent = {Str("x"), std::nullopt};
  const auto [absent_data, absent_error] = ArgumentsData(zestor::Context(), absent, two);
  EXPECT_EQ(absent_error,
            NewArgumentFuncError(1, C + "Unable to unmarshal DynamicValue at position 1: "
                                        "DynamicValue had no JSON or msgpack data set"));
  EXPECT_TRUE(absent_data.Values().empty());
}

// A parameter of other code without a type.
struct UntypedParameter {
  // The struct has no base class: offering these getters is enough for it to be stored as a
  // parameter in a definition.
  bool GetAllowNullValue() const { return false; }
  bool GetAllowUnknownValues() const { return false; }
  std::string GetDescription() const { return ""; }
  std::string GetMarkdownDescription() const { return ""; }
  std::string GetName() const { return "untyped"; }
  // An empty AnyType stands for the absent type. The decoder has to test for it before using it to
  // unmarshal, and the test below expects an error with the parameter's position.
  attr::AnyType GetType() const { return attr::AnyType(); }
};

// A missing type is found when the decoder reaches the argument, so the position is that of the
// first affected one. With an untyped variadic parameter and three arguments that is position 0,
// and the other two are not reported.
TEST(ArgumentsDataDecodeTest, MissingParameterTypes) {
  struct Case {
    const char* name;
    function::Definition definition;
    size_t arguments;
    std::optional<FuncError> want;
  };
  // The second row holds a default-constructed AnyParameter, that is, no parameter at all. It must
  // be reported like a parameter without a type rather than being called into.
  const std::vector<Case> cases = {
      {"untyped positional",
       function::Definition{
           .Parameters = {function::StringParameter{.Name = "a"}, UntypedParameter{}}},
       2, NewArgumentFuncError(1, C + "Parameter type missing at position 1")},
      {"absent positional", function::Definition{.Parameters = {function::AnyParameter()}}, 1,
       NewArgumentFuncError(0, C + "Parameter type missing at position 0")},
      {"untyped variadic", function::Definition{.VariadicParameter = UntypedParameter{}}, 3,
       NewArgumentFuncError(0, C + "Parameter type missing at position 0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [data, error] =
        Decode(std::vector<DynamicValue>(c.arguments, Str("x")), c.definition);
    EXPECT_EQ(error, c.want);
    EXPECT_TRUE(data.Values().empty());
  }
  // An untyped variadic parameter without arguments is never asked for a
  // value type: the empty tuple has no element types.
  const auto [data, error] =
      Decode({}, function::Definition{.VariadicParameter = UntypedParameter{}});
  EXPECT_EQ(error, std::nullopt);
  EXPECT_EQ(data.Values().size(), 1u);
}

// A custom type whose conversion reports success but hands back no value.
class EmptyValueType final : public function::testing::FakeStringWireType {
 public:
  bool Equal(const attr::Type& other) const override {
    return dynamic_cast<const EmptyValueType*>(&other) != nullptr;
  }
  // The result counts as successful but its AnyValue is empty. Checking the error alone is
  // therefore not enough; the decoder must look at the value as well.
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context&,
                                                 const ovtypes::Value&) const override {
    return attr::AnyValue();
  }
  attr::AnyValue ValueType(const zestor::Context&) const override {
    return basetypes::StringValue();
  }
  // This name appears in the decoder's error, "testing.EmptyValueType built no value", so the two
  // have to be changed together.
  std::string TypeName() const override { return "testing.EmptyValueType"; }
};

// Here the bytes unmarshal but the step from wire value to framework value fails. The message
// lacks the sentence that blames the framework, which is why it is written out instead of using
// the shared prefix.
TEST(ArgumentsDataDecodeTest, ValueBuildFailures) {
  const function::Definition definition{
      .Parameters = {function::StringParameter{.Name = "a"},
                     function::StringParameter{.CustomType = function::testing::UnbuildableType(),
                                               .Name = "b"}}};
  const auto [data, error] = Decode({Str("x"), Str("y")}, definition);
  EXPECT_EQ(error,
            NewArgumentFuncError(
                1,
                "Unable to Convert Function Argument: An unexpected error was encountered when "
                "converting the function argument from the protocol type. Please report this to "
                "the provider developer:\n\nUnable to convert ovtypes to framework type at "
                "position 1: cannot build"));
  EXPECT_TRUE(data.Values().empty());

  // A conversion that succeeds without a value is a failure at the
  // argument's position, never an empty argument handed to the function.
  const auto [empty_data, empty_error] =
      Decode({Str("x")}, function::Definition{.Parameters = {function::StringParameter{
                                                  .CustomType = EmptyValueType(), .Name = "a"}}});
  EXPECT_EQ(empty_error,
            NewArgumentFuncError(
                0,
                "Unable to Convert Function Argument: An unexpected error was encountered when "
                "converting the function argument from the protocol type. Please report this to "
                "the provider developer:\n\nUnable to convert ovtypes to framework type at "
                "position 0: testing.EmptyValueType built no value"));
  EXPECT_TRUE(empty_data.Values().empty());

  // Out-of-range and fractional numbers for an Int64 parameter are refused
  // with the argument's position.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"1.5", "Value 1.5 is not an integer."},
      {"9223372036854775808", "Value 9.223372037e+18 cannot be represented as a 64-bit integer."},
      {"1e400", "Value 1e+400 cannot be represented as a 64-bit integer."},
  };
  // The largest 64-bit integer is 9223372036854775807, so the second number is too big by exactly
  // one; a conversion through a double could not tell the two apart. The message shows it rounded
  // to ten significant digits, hence 9.223372037e+18.
  for (const auto& [text, reason] : cases) {
    SCOPED_TRACE(text);
    const auto [int_data, int_error] =
        Decode({MsgPack(basetypes::testing::WireNumber(text))},
               function::Definition{.Parameters = {function::Int64Parameter{.Name = "i"}}});
    ASSERT_TRUE(int_error.has_value());
    EXPECT_EQ(int_error->FunctionArgument, 0);
    // Compares the end of the text, which holds the position and the reason; the general wording
    // in front of it is pinned by the cases above.
    EXPECT_TRUE(int_error->Text.ends_with(
        std::string("\n\nUnable to convert ovtypes to framework type at position 0: ") + reason))
        << int_error->Text;
  }
}

TEST(ArgumentsDataDecodeTest, ValidatorsAllRunAndFailuresAccumulate) {
  // The test keeps its own shared pointers, so the definition and the test refer to the same
  // validators and the recorded entries can be read after decoding.
  auto first = std::make_shared<RecordingValidator>("x", "first refuses x");
  auto second = std::make_shared<RecordingValidator>("y", "second refuses y");
  const function::Definition definition{
      .Parameters = {function::StringParameter{.Name = "a", .Validators = {first, second}},
                     function::StringParameter{.Name = "b", .Validators = {first, second}}},
      .VariadicParameter = function::StringParameter{.Name = "rest", .Validators = {second}}};
  // The four arguments map to a, b and a variadic part of z and y. The first validator is attached
  // to the positional parameters and so sees positions 0 and 1; the second sees 0 to 3. Text x
  // fails the first validator, yet the second still runs on it, and the arguments after it are
  // still decoded.
  const auto [data, error] = Decode({Str("ok"), Str("x"), Str("z"), Str("y")}, definition);
  EXPECT_EQ(first->seen, (std::vector<std::string>{"0:ok", "1:x"}));
  EXPECT_EQ(second->seen, (std::vector<std::string>{"0:ok", "1:x", "2:z", "3:y"}));
  // The variadic argument's error carries its own call position, but the
  // first position wins.
  EXPECT_EQ(error, NewArgumentFuncError(1, "first refuses x\nsecond refuses y"));

  const auto [ok_data, ok_error] = Decode({Str("a"), Str("b"), Str("c")}, definition);
  EXPECT_EQ(ok_error, std::nullopt);
  // Three values for three arguments is a coincidence of this call: a, b, and a tuple that holds
  // just c.
  EXPECT_EQ(ok_data.Values().size(), 3u);
}

// The refused text is the second variadic element but the third argument of the call. The error
// must say 2, since a position within the tuple would point the caller at the wrong argument.
TEST(ArgumentsDataDecodeTest, VariadicValidationErrorHasTheCallPosition) {
  auto refuse = std::make_shared<RecordingValidator>("no", "refused");
  const function::Definition definition{
      .Parameters = {function::StringParameter{.Name = "a"}},
      .VariadicParameter = function::StringParameter{.Name = "rest", .Validators = {refuse}}};
  const auto [data, error] = Decode({Str("a"), Str("yes"), Str("no")}, definition);
  EXPECT_EQ(error, NewArgumentFuncError(2, "refused"));
  // The tuple is left out when there is an error.
  EXPECT_EQ(data.Values().size(), 1u);
}

// A custom type can make a string parameter produce bool values, which string validators can't
// take. The mismatch is reported once per validator, so two validators give the same line twice,
// and neither one is called. The plain bool parameter in front moves the position to 1.
TEST(ArgumentsDataDecodeTest, ValidatorsOfTheWrongValueKind) {
  auto validator = std::make_shared<RecordingValidator>("", "");
  const function::Definition definition{
      .Parameters = {function::BoolParameter{.Name = "ok"},
                     function::StringParameter{.CustomType = basetypes::BoolType(),
                                               .Name = "b",
                                               .Validators = {validator, validator}}}};
  const DynamicValue bool_argument = MsgPack(basetypes::testing::WireBool(true));
  const auto [data, error] = Decode({bool_argument, bool_argument}, definition);
  const std::string one = I + "Expected basetypes.StringValuable at position 1";
  EXPECT_EQ(error, NewArgumentFuncError(1, one + "\n" + one));
  EXPECT_TRUE(validator->seen.empty());
}

// Each parameter kind runs its own kind of validators, the same on every
// call: the error names the valuable interface that kind expects.
TEST(ArgumentsDataDecodeTest, EachParameterKindRunsItsOwnValidatorKind) {
  // Each parameter gets a custom type of a foreign kind: string values for six of them, and bool
  // values for the string parameter, whose own kind would otherwise match.
  const DynamicValue text = Str("x");
  const DynamicValue boolean = MsgPack(basetypes::testing::WireBool(true));
  struct Case {
    function::AnyParameter parameter;
    const DynamicValue* argument;
    std::string valuable;
  };
  const attr::AnyType string_type = basetypes::StringType();
  // The validator lists hold one null pointer. One entry is needed for the kind check to take
  // place, and null is enough because the mismatch must be found before the validator is used.
  const Case cases[] = {
      {function::BoolParameter{.CustomType = string_type, .Name = "p", .Validators = {nullptr}},
       &text, "BoolValuable"},
      {function::DynamicParameter{.CustomType = string_type, .Name = "p", .Validators = {nullptr}},
       &text, "DynamicValuable"},
      {function::Int64Parameter{.CustomType = string_type, .Name = "p", .Validators = {nullptr}},
       &text, "Int64Valuable"},
      {function::ListParameter{.CustomType = string_type, .Name = "p", .Validators = {nullptr}},
       &text, "ListValuable"},
      {function::MapParameter{.CustomType = string_type, .Name = "p", .Validators = {nullptr}},
       &text, "MapValuable"},
      {function::NumberParameter{.CustomType = string_type, .Name = "p", .Validators = {nullptr}},
       &text, "NumberValuable"},
      {function::StringParameter{
           .CustomType = basetypes::BoolType(), .Name = "p", .Validators = {nullptr}},
       &boolean, "StringValuable"},
  };
  // Two rounds over the same table show that the choice of validator kind doesn't depend on which
  // kinds were handled before.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.valuable);
      const function::Definition definition{.Parameters = {c.parameter}};
      const auto [data, error] = Decode({*c.argument}, definition);
      EXPECT_EQ(error,
                NewArgumentFuncError(0, I + "Expected basetypes." + c.valuable + " at position 0"));
    }
  }
}

// The value is a string kind and passes its own validation, but turning it into the StringValue
// for the validators fails. That failure arrives as diagnostics, whose summary and detail are
// joined into one text without a position, so the validator isn't reached.
TEST(ArgumentsDataDecodeTest, ValidatorConversionErrorsCarryNoPosition) {
  auto validator = std::make_shared<RecordingValidator>("", "");
  const function::Definition definition{
      .Parameters = {function::StringParameter{.CustomType = function::testing::CheckedStringType(),
                                               .Name = "a",
                                               .Validators = {validator}}}};
  const auto [data, error] = Decode({Str("unconvertible")}, definition);
  EXPECT_EQ(error, NewFuncError("Conversion Failed: cannot become a StringValue"));
  EXPECT_TRUE(validator->seen.empty());
}

TEST(ArgumentsDataDecodeTest, SelfValidatingValues) {
  auto validator = std::make_shared<RecordingValidator>("", "");
  const function::Definition definition{.Parameters = {},
                                        .VariadicParameter = function::StringParameter{
                                            .CustomType = function::testing::CheckedStringType(),
                                            .Name = "rest",
                                            .Validators = {validator}}};
  // Arguments 1 and 2 fail their own validation. The error takes the position of the first, 1, and
  // joins both messages, while arguments 0 and 3 still go on to the parameter's validator.
  const auto [data, error] = Decode({Str("good"), Str("bad"), Str("bad"), Str("fine")}, definition);
  // The type's own Validate never runs for values that validate themselves;
  // a failed argument skips its validators; decoding goes on.
  EXPECT_EQ(error, NewArgumentFuncError(1,
                                        "value is bad at request position 1\n"
                                        "value is bad at request position 2"));
  EXPECT_EQ(validator->seen, (std::vector<std::string>{"0:good", "3:fine"}));

  const auto [ok_data, ok_error] = Decode({Str("good")}, definition);
  EXPECT_EQ(ok_error, std::nullopt);
  ASSERT_EQ(ok_data.Values().size(), 1u);
  // The expected tuple names the custom type for its element, because tuples compare their element
  // types too; a tuple of plain strings would not be equal.
  EXPECT_TRUE(ok_data.Values()[0]->Equal(basetypes::NewTupleValueMust(
      {function::testing::CheckedStringType()}, {function::testing::CheckedStringValue("good")})));
}

// A variadic type whose values are CheckedStringValues: their own type is
// another class, so the variadic tuple refuses any of them it is given.
class ForeignValuesType final : public function::testing::FakeStringWireType {
 public:
  bool Equal(const attr::Type& other) const override {
    return dynamic_cast<const ForeignValuesType*>(&other) != nullptr;
  }
  // Reads the wire string and wraps it in a value whose own type is not this class. The conversion
  // itself succeeds, so the mismatch can show up no earlier than when the tuple is put together.
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context&,
                                                 const ovtypes::Value& value) const override {
    std::string text;
    if (zestor::Error err = value.As(&text)) return err;
    return attr::AnyValue(function::testing::CheckedStringValue(text));
  }
  attr::AnyValue ValueType(const zestor::Context&) const override {
    return function::testing::CheckedStringValue();
  }
  std::string TypeName() const override { return "testing.ForeignValuesType"; }
};

// If failed values were kept, building the tuple would add a type mismatch to the error. Comparing
// the complete error text detects such an extra message.
TEST(ArgumentsDataDecodeTest, ValuesFailingSelfValidationAreNotKept) {
  const function::Definition definition{.VariadicParameter = function::StringParameter{
                                            .CustomType = ForeignValuesType(), .Name = "rest"}};
  // Only the self-validation errors: the refused values never reach the
  // variadic tuple, which would refuse them as elements of another type.
  const auto [data, error] = Decode({Str("bad"), Str("bad")}, definition);
  EXPECT_EQ(error, NewArgumentFuncError(0,
                                        "value is bad at request position 0\n"
                                        "value is bad at request position 1"));
  // There are no positional parameters and the tuple is left out on error, so nothing remains.
  EXPECT_TRUE(data.Values().empty());
}

// A call lookup does not run the definition check, so a host may call a
// function whose collection parameter lacks its element type: every such
// argument fails with its position instead of stopping the process.
TEST(ArgumentsDataDecodeTest, CollectionParametersWithoutElementType) {
  // In order: an empty list, a list with one string, null, an empty map, and a map with one entry.
  // The loops cross them with the three definitions, so a map body also reaches a list parameter
  // and the other way round.
  const std::vector<std::string> lists = {"\x90", "\x91\xa1x", "\xc0", "\x80", "\x81\xa1k\xa1v"};
  for (const function::Definition& definition :
       {function::Definition{.Parameters = {function::ListParameter{.Name = "l"}}},
        function::Definition{.Parameters = {function::MapParameter{.Name = "m"}}},
        function::Definition{.VariadicParameter = function::ListParameter{.Name = "rest"}}}) {
    for (const std::string& bytes : lists) {
      SCOPED_TRACE(testing::PrintToString(bytes));
      const auto [data, error] = Decode({Bytes(bytes)}, definition);
      // Both outcomes are accepted, since a null or an empty collection may decode without an
      // element type. What is pinned is that an error comes with empty data and that a success
      // gives a readable value.
      if (error.has_value()) {
        // The variadic tuple refuses elements of an incomplete type through
        // diagnostics, which carry no position.
        if (error->FunctionArgument.has_value()) {
          EXPECT_EQ(*error->FunctionArgument, 0);
        }
        EXPECT_TRUE(data.Values().empty());
        continue;
      }
      // What decodes (a null or an empty collection) is one value that reads
      // back as a generic value.
      ASSERT_EQ(data.Values().size(), 1u);
      // Reading into a generic AnyValue needs no element type, which a typed vector or map target
      // would.
      attr::AnyValue value;
      EXPECT_EQ(data.Get(zestor::Context(), &value), std::nullopt);
      EXPECT_TRUE(value.has_value());
    }
  }
}

class DecoderLoggingTest : public ::testing::Test {
 protected:
  // The framework's logging is set up on the context returned by the protocol's, so the order of
  // the two calls matters. Both write to the same memory output, which Messages reads back.
  zestor::Context Request() {
    ovsdklog::Options options = {ovsdklog::WithOutput(output_)};
    zestor::Context ctx = protocol_logging::InitContext(zestor::Context(), options, options, env_);
    return framework_logging::InitContext(ctx, env_);
  }
  // Parses the entire output gathered so far and keeps the messages of one level in the order they
  // were written. Output that can't be parsed is reported as a test failure and then treated as
  // empty, so the caller's comparison still runs.
  std::vector<std::string> Messages(const std::string& level) {
    auto records = ovsdklog::testing::ParseRecords(output_->Contents());
    EXPECT_TRUE(records.has_value()) << output_->Contents();
    std::vector<std::string> messages;
    for (const auto& record : records.value_or(std::vector<ovsdklog::testing::JsonRecord>{})) {
      if (record.at("@level") == level) messages.push_back(record.at("@message"));
    }
    return messages;
  }
  zestor::MapEnvironment env_;
  // Shared between the fixture and the logging options, so that the text written during a decode
  // can be read afterwards. The fixture is created anew for each test, which keeps one test's
  // entries out of another's.
  std::shared_ptr<logging::MemoryOutput> output_ = std::make_shared<logging::MemoryOutput>();
};

// Validation by the parameter's type comes before the parameter's validators. For "warn" the type
// raises a warning and the validator still runs; for "invalid" it raises an error and the
// validator is left out.
TEST_F(DecoderLoggingTest, TypeValidationWithTraceEntries) {
  auto validator = std::make_shared<RecordingValidator>("", "");
  const function::Definition definition{
      .Parameters = {
          function::StringParameter{.CustomType = function::testing::ValidatedStringType(),
                                    .Name = "a",
                                    .Validators = {validator}},
          function::StringParameter{.CustomType = function::testing::ValidatedStringType(),
                                    .Name = "b",
                                    .Validators = {validator}}}};
  const auto [data, error] = Decode({Str("warn"), Str("invalid")}, definition, Request());
  EXPECT_EQ(error, NewArgumentFuncError(1, "Invalid: type says invalid"));
  // A warning passes; an error skips the argument's validators.
  EXPECT_EQ(validator->seen, (std::vector<std::string>{"0:warn"}));
  const std::vector<std::string> validate = {"Parameter type implements TypeWithValidate",
                                             "Calling provider defined Type Validate",
                                             "Called provider defined Type Validate"};
  // The same three entries are expected twice, once per argument. The closing entry is written
  // even when validation fails, as it does for the second argument.
  std::vector<std::string> want = validate;
  want.insert(want.end(), validate.begin(), validate.end());
  EXPECT_EQ(Messages("trace"), want);
  // A warning can't travel in the function error, so it goes to the log at warn level, and the
  // error above holds nothing of it.
  EXPECT_EQ(Messages("warn"), (std::vector<std::string>{"warning: call function"}));
}

// A value that validates itself writes its own set of three entries. The comparison is exact, so
// an additional run of the type's validation would show up as further entries.
TEST_F(DecoderLoggingTest, SelfValidationTraceEntries) {
  const function::Definition definition{
      .Parameters = {function::StringParameter{.CustomType = function::testing::CheckedStringType(),
                                               .Name = "a"}}};
  const auto [data, error] = Decode({Str("good")}, definition, Request());
  EXPECT_EQ(error, std::nullopt);
  EXPECT_EQ(Messages("trace"),
            (std::vector<std::string>{"Parameter value implements ValidateableParameter",
                                      "Calling provider defined Value ValidateParameter",
                                      "Called provider defined Value ValidateParameter"}));
}

TEST(ArgumentsDataDecodeTest, ArbitraryBytesNeverCrash) {
  const attr::AnyType s = basetypes::StringType();
  const function::Definition definition{
      .Parameters = {function::StringParameter{.Name = "s"}, function::NumberParameter{.Name = "n"},
                     function::Int64Parameter{.Name = "i"},
                     function::ListParameter{.ElementType = s, .Name = "l"},
                     function::MapParameter{.ElementType = s, .Name = "m"},
                     function::DynamicParameter{.Name = "d"}},
      .VariadicParameter = function::BoolParameter{.Name = "rest"}};
  // Valid encodings per position (then the variadic Bool), mutated at random,
  // plus hostile shapes: deep nesting, huge headers, wrong counts.
  const std::vector<std::string> valid = {
      "\xa1x", "\x01", "\x05", "\x92\xa1x\xa1y", "\x81\xa1k\xa1v", "\x92\xc4\x08\"string\"\xa1x",
      "\xc3"};
  // The headers beginning with 0xdd, 0xdf and 0xdb announce 4294967295 elements, entries or bytes
  // that don't follow, so reserving memory from the announced count would be fatal. The long
  // repeated openings of lists, maps and JSON arrays aim at recursion without a depth limit.
  const std::vector<std::string> hostile = {
      "\xc0",
      "\xd4\x00\x00",
      "\xdd\xff\xff\xff\xff",
      "\xdf\xff\xff\xff\xff\xa1k",
      "\xdb\xff\xff\xff\xff",
      "\x92\xc4\x08\"number\"\xcb\x7f\xf8\x00\x00\x00\x00\x00\x01",
      std::string(100000, '\x91') + "\xc0",
      std::string(50000, '\x81') + "\xc0",
      std::string(100000, '['),
      "{\"value\":" + std::string(100000, '[') + ",\"type\":\"dynamic\"}"};
  // A fixed seed gives the same sequence on each run, so a failing round can be reproduced. Adding
  // or removing a draw below changes the arguments of the rounds that follow.
  std::mt19937 random(20261220);
  int decoded = 0;
  for (int round = 0; round < 3000; ++round) {
    // Gives 6 to 9 arguments: the six positional ones and up to three variadic. About one round in
    // ten is redrawn to 0 to 5, which is below the minimum and ends at the count check.
    size_t count = 6 + random() % 4;
    if (random() % 10 == 0) count = random() % 6;
    std::vector<DynamicValue> arguments;
    for (size_t i = 0; i < count; ++i) {
      // Positions from 6 on share the last entry, the encoded true for the variadic parameter; an
      // argument at index 8 thus uses entry 6.
      std::string bytes = valid[std::min<size_t>(i, 6)];
      if (random() % 8 == 0) bytes = hostile[random() % hostile.size()];
      // The changes can stack: a body may be swapped for a hostile one, then have one byte
      // overwritten, then be cut short. The check for empty protects the modulo from a zero size.
      if (random() % 8 == 0 && !bytes.empty()) {
        bytes[random() % bytes.size()] = static_cast<char>(random());
      }
      // The added one allows the full length as a result and keeps the divisor above zero. A cut
      // to length 0 yields an argument that is present but empty.
      if (random() % 16 == 0) bytes.resize(random() % (bytes.size() + 1));
      // Roughly one argument in sixteen is declared as JSON. The bytes stay the same, so msgpack
      // content also reaches the JSON parser.
      arguments.push_back(random() % 16 == 0 ? Json(bytes) : Bytes(bytes));
    }
    const auto [data, error] = Decode(arguments, definition);
    // Count errors and some diagnostics have no position, so the range is checked when there is
    // one. It must be a valid index into this call's arguments, variadic ones included.
    if (error.has_value() && error->FunctionArgument.has_value()) {
      EXPECT_GE(*error->FunctionArgument, 0);
      EXPECT_LT(*error->FunctionArgument, static_cast<int64_t>(count));
    }
    if (!error.has_value()) {
      ++decoded;
      // Six positional values and one tuple, however many arguments were passed. The assertion
      // also guards the access to index 6 that follows.
      ASSERT_EQ(data.Values().size(), 7u);
      const auto* tuple = data.Values()[6].As<basetypes::TupleValue>();
      ASSERT_NE(tuple, nullptr);
      // With 9 arguments the tuple must hold 3 elements, and with 6 it must exist and be empty.
      EXPECT_EQ(tuple->Elements().size(), count - 6);
    }
  }
  // The rounds must reach the success path too, not only the failures.
  EXPECT_GT(decoded, 100);
}

}  // namespace
}  // namespace fromproto6
