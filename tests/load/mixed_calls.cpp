/*
 * Holds one table of calls with their right answers and judges what a provider replies against it.
 * CallAndCheck sends a row's request under a deadline and hands the status and response to
 * Mismatch, which returns an empty string for a right answer and otherwise a text of the
 * differences. The table is built on the first call of MixedCalls and is not changed afterwards,
 * while each check has its own context and response, so threads can share the rows.
 */
#include "tests/load/mixed_calls.h"

#include <sstream>

#include "tests/load/msgpack_builder.h"

namespace zestor::load {
namespace {

// Every element of `args` must already be one encoded MessagePack item. Its place in the list is
// the argument's position, which the expected errors count from 0.
ovplugin6::CallFunction_Request MsgPackCall(const std::string& name,
                                            std::initializer_list<std::string> args) {
  ovplugin6::CallFunction_Request request;
  request.set_name(name);
  for (const std::string& arg : args) request.add_arguments()->set_msgpack(arg);
  return request;
}

// The arguments are JSON text taken as it stands: a number is written plainly, as 0.5, but a
// string must bring its own quotes, or the text is not JSON.
ovplugin6::CallFunction_Request JSONCall(const std::string& name,
                                         std::initializer_list<std::string> args) {
  ovplugin6::CallFunction_Request request;
  request.set_name(name);
  for (const std::string& arg : args) request.add_arguments()->set_json(arg);
  return request;
}

// For calls that must succeed. The error stays nullopt, which Mismatch takes as a demand that
// there is none, so a right result that comes with an error still fails.
ExpectedResponse Result(bool value) {
  return {value ? kMsgPackTrue : kMsgPackFalse, {}, false, {}};
}

// The beginning of an error text, compared byte for byte, line breaks included. The row using it
// adds the position and sets error_is_prefix, so the detail that follows is left open. The
// http_success row with a fraction spells out its own text because that one has no sentence about
// the framework.
const char kConvertArgument[] =
    "Unable to Convert Function Argument: An unexpected error was encountered when converting "
    "the function argument from the protocol type. This is always an issue in "
    "orvane-plugin-framework used to implement the provider and should be reported to the "
    "provider developers.\n\nPlease report this to the provider developer:\n\n";

// The row using this adds both argument counts and leaves error_is_prefix false, so the whole text
// must match to the last byte.
const char kUnexpectedArguments[] =
    "Unexpected Function Arguments Data: The provider received an unexpected number of function "
    "arguments from Orvane for the given function definition. This is always an issue in "
    "orvane-plugin-framework or Orvane itself and should be reported to the provider "
    "developers.\n\n";

// Argument order matters when adding a row: the limit or pattern comes first and the value tested
// last, so greater with 3 and 5 is true because 5 exceeds 3, and between with 1, 10 and 11 is
// false. An expected response lists result, error, prefix flag and argument position in that
// order. The regex that does not compile expects a result and an error together, namely the
// unknown value beside the text; the other error rows expect no result at all.
std::vector<MixedCall> BuildMixedCalls() {
  // At 4096 bytes the text is too long for the one-byte length form, so its row also covers a
  // string with a two-byte length.
  const std::string text_4k(4096, 'q');
  // The long decimal travels as strings because 0.1 and 0.10000000000000000001 round to the same
  // double, and not_equal could then not be true.
  std::vector<MixedCall> calls = {
      {"between 1 10 5", MsgPackCall("between", {MsgPackInt(1), MsgPackInt(10), MsgPackInt(5)}),
       Result(true)},
      {"between 1 10 11", MsgPackCall("between", {MsgPackInt(1), MsgPackInt(10), MsgPackInt(11)}),
       Result(false)},
      {"between in JSON", JSONCall("between", {"-1", "1", "0.5"}), Result(true)},
      {"greater 3 5", MsgPackCall("greater", {MsgPackInt(3), MsgPackInt(5)}), Result(true)},
      {"greater_or_equal 5 5", MsgPackCall("greater_or_equal", {MsgPackInt(5), MsgPackInt(5)}),
       Result(true)},
      {"less 3 5", MsgPackCall("less", {MsgPackInt(3), MsgPackInt(5)}), Result(false)},
      {"less_or_equal 2.5 -7", MsgPackCall("less_or_equal", {MsgPackFloat(2.5), MsgPackInt(-7)}),
       Result(true)},
      {"equal 2.5 2.5", MsgPackCall("equal", {MsgPackFloat(2.5), MsgPackFloat(2.5)}), Result(true)},
      {"not_equal of a long decimal",
       MsgPackCall("not_equal", {MsgPackStr("0.1"), MsgPackStr("0.10000000000000000001")}),
       Result(true)},
      {"positive 0", MsgPackCall("positive", {MsgPackInt(0)}), Result(false)},
      {"negative -100000", MsgPackCall("negative", {MsgPackInt(-100000)}), Result(true)},
      {"http_success 204", MsgPackCall("http_success", {MsgPackInt(204)}), Result(true)},
      {"http_redirect 306", MsgPackCall("http_redirect", {MsgPackInt(306)}), Result(false)},
      {"http_client_error 451", MsgPackCall("http_client_error", {MsgPackInt(451)}), Result(true)},
      {"http_server_error 509", MsgPackCall("http_server_error", {MsgPackInt(509)}), Result(false)},
      {"http_success in JSON", JSONCall("http_success", {"226"}), Result(true)},
      {"true true", MsgPackCall("true", {MsgPackBool(true)}), Result(true)},
      {"false true", MsgPackCall("false", {MsgPackBool(true)}), Result(false)},
      {"valid_json object", MsgPackCall("valid_json", {MsgPackStr(R"({"a":[1,2,{"b":null}]})")}),
       Result(true)},
      {"valid_json cut short", MsgPackCall("valid_json", {MsgPackStr(R"({"a":[1,2)")}),
       Result(false)},
      {"valid_yaml mapping", MsgPackCall("valid_yaml", {MsgPackStr("a: 1\nb:\n  - x\n  - y\n")}),
       Result(true)},
      {"valid_yaml repeated key", MsgPackCall("valid_yaml", {MsgPackStr("a: 1\na: 2\n")}),
       Result(false)},
      {"ipv4", MsgPackCall("ipv4", {MsgPackStr("192.168.10.1")}), Result(true)},
      {"ipv6", MsgPackCall("ipv6", {MsgPackStr("2001:db8::1")}), Result(true)},
      {"ip of a name", MsgPackCall("ip", {MsgPackStr("localhost")}), Result(false)},
      {"cidr", MsgPackCall("cidr", {MsgPackStr("10.0.0.0/8")}), Result(true)},
      {"cidrv4 of an IPv6 prefix", MsgPackCall("cidrv4", {MsgPackStr("fe80::/10")}), Result(false)},
      {"cidrv6", MsgPackCall("cidrv6", {MsgPackStr("fe80::/10")}), Result(true)},
      {"starts_with", MsgPackCall("starts_with", {MsgPackStr("ab"), MsgPackStr("abc")}),
       Result(true)},
      {"ends_with", MsgPackCall("ends_with", {MsgPackStr("bd"), MsgPackStr("abc")}), Result(false)},
      {"uppercased", MsgPackCall("uppercased", {MsgPackStr("ÀB-1")}), Result(true)},
      {"lowercased", MsgPackCall("lowercased", {MsgPackStr("abC")}), Result(false)},
      {"contains",
       MsgPackCall("contains", {MsgPackArray({MsgPackStr("a"), MsgPackStr("b")}), MsgPackStr("b")}),
       Result(true)},
      {"key", MsgPackCall("key", {MsgPackStr("k"), MsgPackMap({{"k", MsgPackStr("v")}})}),
       Result(true)},
      {"value", MsgPackCall("value", {MsgPackStr("k"), MsgPackMap({{"k", MsgPackStr("v")}})}),
       Result(false)},
      {"value in JSON", JSONCall("value", {R"("v")", R"({"k":"v"})"}), Result(true)},
      {"expired in the past", MsgPackCall("expired", {MsgPackStr("2000-01-01T00:00:00Z")}),
       Result(true)},
      {"expired in the future", MsgPackCall("expired", {MsgPackStr("2999-01-01T00:00:00+02:00")}),
       Result(false)},
      {"empty", MsgPackCall("empty", {MsgPackStr("")}), Result(true)},
      {"not_empty of 4 KiB", MsgPackCall("not_empty", {MsgPackStr(text_4k)}), Result(true)},
      {"regex match", MsgPackCall("regex", {MsgPackStr("^[a-z]+$"), MsgPackStr("abc")}),
       Result(true)},
      {"regex no match", MsgPackCall("regex", {MsgPackStr("^[a-z]+$"), MsgPackStr("abc1")}),
       Result(false)},
      {"null of nil", MsgPackCall("null", {MsgPackNil()}), Result(true)},
      {"not_null of a dynamic string",
       MsgPackCall("not_null", {MsgPackDynamic(R"("string")", MsgPackStr("hi"))}), Result(true)},
      {"null of a dynamic null number",
       MsgPackCall("null", {MsgPackDynamic(R"("number")", MsgPackNil())}), Result(true)},
      // Function errors.
      {"regex that does not compile",
       MsgPackCall("regex", {MsgPackStr("("), MsgPackStr("x")}),
       {kMsgPackUnknown, "error parsing regexp: missing closing ): `(`", false, {}}},
      {"between with a text for a number",
       MsgPackCall("between", {MsgPackInt(1), MsgPackStr("x"), MsgPackInt(5)}),
       {{},
        std::string(kConvertArgument) + "Unable to unmarshal DynamicValue at position 1: ",
        true,
        1}},
      {"http_success of a fraction",
       MsgPackCall("http_success", {MsgPackFloat(200.5)}),
       {{},
        "Unable to Convert Function Argument: An unexpected error was encountered when "
        "converting the function argument from the protocol type. Please report this to the "
        "provider developer:\n\nUnable to convert ovtypes to framework type at position 0: ",
        true,
        0}},
      {"one argument too many",
       MsgPackCall("empty", {MsgPackStr(""), MsgPackStr("")}),
       {{},
        std::string(kUnexpectedArguments) +
            "Expected function arguments: 1\nGiven function arguments: 2",
        false,
        {}}},
      {"unknown function",
       MsgPackCall("no_such_check", {MsgPackInt(1)}),
       {{},
        "Function Not Found: No function named \"no_such_check\" was found in the provider.",
        false,
        {}}},
  };
  return calls;
}

}  // namespace

// The vector is made once, even when several threads arrive together, and is never freed, so
// references to its rows stay valid until the process ends, also for threads still running at
// exit.
const std::vector<MixedCall>& MixedCalls() {
  static const std::vector<MixedCall>* const calls = new std::vector<MixedCall>(BuildMixedCalls());
  return *calls;
}

// Differences are collected rather than stopping at the first, so one message can report both a
// wrong result and a wrong error.
std::string Mismatch(const MixedCall& call, const grpc::Status& status,
                     const ovplugin6::CallFunction_Response& response) {
  std::ostringstream out;
  // A failed call leaves nothing in the response worth comparing, so the status alone is reported.
  // A missed deadline, for example, gives text beginning with "status 4".
  if (!status.ok()) {
    out << "status " << status.error_code() << " " << status.error_message();
    return out.str();
  }
  const ExpectedResponse& want = call.expected;
  // Presence is settled before content, so the bytes are compared only when both sides have a
  // result. Only the MessagePack field is read: a result sent in another form shows up as
  // differing bytes.
  if (want.result.has_value() != response.has_result()) {
    out << (response.has_result() ? "unexpected result; " : "no result; ");
  } else if (want.result && response.result().msgpack() != *want.result) {
    out << "result bytes differ; ";
  }
  if (want.error.has_value() != response.has_error()) {
    out << (response.has_error() ? "unexpected error: " + response.error().text() : "no error")
        << "; ";
  } else if (want.error) {
    const std::string& text = response.error().text();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix.
    const bool text_ok =
        want.error_is_prefix ? text.rfind(*want.error, 0) == 0 : text == *want.error;
    if (!text_ok) out << "error text: " << text << "; ";
    // Presence is checked apart from the number because an unset function_argument reads as 0,
    // which is also the position of the first argument. The http_success row expects a real 0,
    // while the unknown function must give no position.
    if (want.error_argument.has_value() != response.error().has_function_argument() ||
        (want.error_argument && *want.error_argument != response.error().function_argument())) {
      out << "error argument differs; ";
    }
  }
  return out.str();
}

// A timeout or lost connection is returned as text like any other wrong answer, so the caller
// needs only to test for an empty string.
std::string CallAndCheck(ovplugin6::Provider::Stub& provider, const MixedCall& call,
                         std::chrono::milliseconds timeout) {
  // A ClientContext serves a single call, so a new one is made each time. The deadline is a point
  // in time, counted from here.
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + timeout);
  ovplugin6::CallFunction_Response response;
  const grpc::Status status = provider.CallFunction(&context, call.request, &response);
  return Mismatch(call, status, response);
}

}  // namespace zestor::load
