/*
 * Drives provider functions in process for tests. CallCheckFunction looks up the function and its
 * definition, decodes the arguments, runs the call and encodes the result, folding errors from
 * each step into one outcome. The argument builders prepare its input, most of them through
 * ValueArgument, and ExpectCheckResults runs whole tables of cases through it. A builder panics on
 * input it cannot encode, so a mistake in a test is not mistaken for an error of the function.
 */
#include "internal/provider/check_test_call.h"

#include <cstddef>
#include <map>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "common/context.h"
#include "common/text.h"
#include "framework/attr/value.h"
#include "framework/function/func_error.h"
#include "framework/internal/fromproto6/arguments_data.h"
#include "framework/internal/fwserver/call_function.h"
#include "framework/internal/fwserver/server.h"
#include "internal/provider/zestor_provider.h"
#include "protocol/ovtypes/number.h"
#include "protocol/ovtypes/payload.h"

namespace provider::calltest {

CallOutcome CallCheckFunction(std::string_view name,
                              const std::vector<ovprotov6::DynamicValue>& arguments) {
  // New("test") yields a factory, and the second pair of parentheses makes the provider. Each call
  // through this overload builds its own server, so nothing held by one server carries over to the
  // next call.
  fwserver::Server server(New("test")());
  return CallCheckFunction(server, name, arguments);
}

CallOutcome CallCheckFunction(fwserver::Server& server, std::string_view name,
                              const std::vector<ovprotov6::DynamicValue>& arguments) {
  const zestor::Context ctx = zestor::Context::Background();
  CallOutcome outcome;

  auto [fn, lookup_error] = server.Function(ctx, name);
  outcome.error = function::ConcatFuncErrors(outcome.error, lookup_error);
  // An error in lookup, definition or decoding returns with the result absent, which is how a test
  // can tell that the function never ran.
  if (outcome.error) return outcome;
  auto [definition, definition_error] = server.FunctionDefinition(ctx, name);
  outcome.error = function::ConcatFuncErrors(outcome.error, definition_error);
  if (outcome.error) return outcome;
  auto [data, decode_error] = fromproto6::ArgumentsData(ctx, arguments, definition);
  outcome.error = function::ConcatFuncErrors(outcome.error, decode_error);
  if (outcome.error) return outcome;

  // The function and the decoded data are not needed after this point, so they are moved into the
  // request.
  const fwserver::CallFunctionRequest request{
      .Arguments = std::move(data), .Function = std::move(fn), .FunctionDefinition = definition};
  fwserver::CallFunctionResponse response;
  server.CallFunction(ctx, &request, &response);
  // There is no early return here, unlike in the steps above. The result is still encoded after a
  // failed call, so an outcome can carry both an error and result bytes.
  outcome.error = function::ConcatFuncErrors(outcome.error, response.Error);

  const attr::AnyValue& value = response.Result.Value();
  // An empty value has nothing to encode and must not be dereferenced below.
  if (!value) return outcome;
  const zestor::Result<ovtypes::Value> wire = value->ToOrvaneValue(ctx);
  if (!wire.ok()) {
    outcome.error =
        function::ConcatFuncErrors(outcome.error, function::NewFuncError(wire.error().Message()));
    return outcome;
  }
  // The type comes from the value itself, not from the definition's declared return.
  const zestor::Result<std::string> bytes = wire->MarshalMsgPack(value->Type(ctx)->OrvaneType(ctx));
  if (!bytes.ok()) {
    outcome.error =
        function::ConcatFuncErrors(outcome.error, function::NewFuncError(bytes.error().Message()));
    return outcome;
  }
  outcome.result = *bytes;
  return outcome;
}

ovprotov6::DynamicValue MsgPackArgument(std::string bytes) {
  // Just one of the two encodings is set, here MessagePack and in JSONArgument the JSON text.
  return ovprotov6::DynamicValue{.MsgPack = std::move(bytes), .JSON = std::nullopt};
}

ovprotov6::DynamicValue JSONArgument(std::string text) {
  return ovprotov6::DynamicValue{.MsgPack = std::nullopt, .JSON = std::move(text)};
}

ovprotov6::DynamicValue ValueArgument(const ovtypes::Value& value,
                                      const std::optional<ovtypes::Type>& type) {
  const zestor::Result<std::string> bytes = value.MarshalMsgPack(type ? *type : value.Type());
  // Panicking instead of returning an error lets the builders be nested directly in a call or a
  // CheckCase table.
  if (!bytes.ok()) zestor::Panic("test argument does not encode: " + bytes.error().Message());
  return MsgPackArgument(*bytes);
}

ovprotov6::DynamicValue StringArgument(const std::string& text) {
  return ValueArgument(ovtypes::NewValue(ovtypes::StringType(), text));
}

ovprotov6::DynamicValue NumberTextArgument(const std::string& decimal) {
  // Text reaches numbers that IntegerArgument cannot take, such as 0.5 or integers too large for
  // long long.
  const zestor::Result<ovtypes::Number> number = ovtypes::Number::Parse(decimal);
  if (!number.ok()) zestor::Panic("test number does not parse: " + decimal);
  return ValueArgument(ovtypes::NewValue(ovtypes::NumberType(), *number));
}

ovprotov6::DynamicValue IntegerArgument(long long value) {
  return ValueArgument(ovtypes::NewValue(ovtypes::NumberType(), value));
}

ovprotov6::DynamicValue BoolArgument(bool value) {
  return ValueArgument(ovtypes::NewValue(ovtypes::BoolType(), value));
}

ovprotov6::DynamicValue StringListArgument(const std::vector<std::string>& elements) {
  std::vector<ovtypes::Value> values;
  for (const std::string& element : elements) {
    values.push_back(ovtypes::NewValue(ovtypes::StringType(), element));
  }
  // The element type is named outright, so an empty vector still encodes as a list of strings.
  return ValueArgument(ovtypes::NewValue(ovtypes::List(ovtypes::StringType()), std::move(values)));
}

ovprotov6::DynamicValue StringMapArgument(
    const std::vector<std::pair<std::string, std::string>>& entries) {
  std::map<std::string, ovtypes::Value> values;
  for (const auto& [key, value] : entries) {
    // A repeated key keeps its last value: the entries (a, 1) and (a, 2) leave a single entry with
    // 2. The map sorts by key, so the order of the entries has no effect on the argument.
    values.insert_or_assign(key, ovtypes::NewValue(ovtypes::StringType(), value));
  }
  return ValueArgument(ovtypes::NewValue(ovtypes::Map(ovtypes::StringType()), std::move(values)));
}

ovprotov6::DynamicValue NullArgument(const ovtypes::Type& type) {
  // A null says nothing about its type, so the caller has to name it.
  return ValueArgument(ovtypes::NewValue(type, nullptr));
}

ovprotov6::DynamicValue UnknownArgument(const ovtypes::Type& type) {
  return ValueArgument(ovtypes::NewValue(type, ovtypes::UnknownValue));
}

std::string DescribeArguments(const std::vector<ovprotov6::DynamicValue>& arguments) {
  std::string text;
  for (const ovprotov6::DynamicValue& argument : arguments) {
    if (!text.empty()) text += ", ";
    // JSON is looked at first, so an argument with both encodings set would be shown as JSON only.
    // No arguments at all give an empty text.
    if (argument.JSON) {
      text += "json " + zestor::Quote(*argument.JSON);
    } else if (argument.MsgPack) {
      text += "msgpack " + zestor::Quote(*argument.MsgPack);
    } else {
      text += "(empty)";
    }
  }
  return text;
}

void ExpectCheckResults(const std::vector<CheckCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    const CheckCase& c = cases[i];
    // The trace lasts until the end of this loop pass, so it is attached to both expectations
    // below.
    SCOPED_TRACE(zestor::Format("case %zu: %s(%s)", i, c.function.c_str(),
                                DescribeArguments(c.arguments).c_str()));
    const CallOutcome outcome = CallCheckFunction(c.function, c.arguments);
    // EXPECT lets the remaining cases run after a failure. The streamed text is evaluated only
    // when the expectation fails, which is when an error exists to read.
    EXPECT_FALSE(outcome.error.has_value()) << outcome.error->Text;
    // The result is optional, so an absent one fails this comparison too.
    EXPECT_EQ(outcome.result, c.want ? kTrue : kFalse);
  }
}

}  // namespace provider::calltest
