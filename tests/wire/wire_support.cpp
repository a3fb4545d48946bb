/*
 * Builds MessagePack bytes by hand, wraps them in CallFunction requests and compares the plug-in's
 * answers with expected outcomes. The mp builders return byte strings that are simply joined, so a
 * nested value is a header followed by its encoded items. SetUp starts a plug-in session for each
 * test and opens a stub on its channel; ExpectCall sends one request over it, checks the answer
 * and then makes a known good call. TearDown does not check how the plug-in ends, so a test that
 * cares calls ShutdownAndCheck itself, after its last call.
 */
#include "tests/wire/wire_support.h"

#include <bit>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "protocol/ovtypes/json_decoder.h"

namespace zestor::wire {
namespace mp {
namespace {

// Emits the low `bytes` bytes of the value, most significant first, and drops anything above them.
// BigEndian(0x1234, 2) gives 12 34. The dropping is what lets Int pass a sign-extended negative
// number and get its short two's complement form.
std::string BigEndian(uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

std::string Code(uint8_t code) { return std::string(1, static_cast<char>(code)); }

}  // namespace

std::string Nil() { return Code(0xC0); }
std::string Bool(bool value) { return Code(value ? 0xC3 : 0xC2); }
// The length is given because the literal holds zero bytes; without it the string would end after
// D4.
std::string Unknown() { return std::string("\xD4\x00\x00", 3); }

std::string Int(int64_t value) {
  if (value >= 0 && value <= 127) return Code(static_cast<uint8_t>(value));
  // The narrowing cast yields the one-byte negative form directly: -1 becomes FF and -32 becomes
  // E0.
  if (value >= -32 && value < 0) return Code(static_cast<uint8_t>(value));
  if (value >= 0) {
    // Non-negative values use the unsigned codes, so 128 is CC 80 and 256 is CD 01 00.
    if (value <= 0xFF) return Code(0xCC) + BigEndian(static_cast<uint64_t>(value), 1);
    if (value <= 0xFFFF) return Code(0xCD) + BigEndian(static_cast<uint64_t>(value), 2);
    if (value <= 0xFFFFFFFF) return Code(0xCE) + BigEndian(static_cast<uint64_t>(value), 4);
    return Code(0xCF) + BigEndian(static_cast<uint64_t>(value), 8);
  }
  // The conversion is modulo 2^64 and keeps the two's complement bits. For -200 the low two bytes
  // are FF 38, so the item is D1 FF 38.
  const auto bits = static_cast<uint64_t>(value);
  if (value >= -128) return Code(0xD0) + BigEndian(bits, 1);
  if (value >= -32768) return Code(0xD1) + BigEndian(bits, 2);
  if (value >= -2147483648LL) return Code(0xD2) + BigEndian(bits, 4);
  return Code(0xD3) + BigEndian(bits, 8);
}

std::string Uint64(uint64_t value) { return Code(0xCF) + BigEndian(value, 8); }

std::string Float64(double value) {
  // Copies the bits of the double unchanged, so negative zero and NaN keep their exact pattern;
  // 1.0 starts CB 3F F0.
  return Code(0xCB) + BigEndian(std::bit_cast<uint64_t>(value), 8);
}

std::string Str(const std::string& text) {
  const size_t n = text.size();
  // Lengths below 32 fit in the low five bits of the code: "abc" is A3 61 62 63. The length counts
  // bytes, and the text is not checked for UTF-8, so a test can build ill-formed text.
  if (n < 32) return Code(static_cast<uint8_t>(0xA0 | n)) + text;
  if (n < 256) return Code(0xD9) + BigEndian(n, 1) + text;
  if (n <= 0xFFFF) return Code(0xDA) + BigEndian(n, 2) + text;
  return Code(0xDB) + BigEndian(n, 4) + text;
}

std::string Bin(const std::string& bytes) {
  const size_t n = bytes.size();
  // Binary has no one-byte header form, so even an empty value takes two bytes, C4 00.
  if (n < 256) return Code(0xC4) + BigEndian(n, 1) + bytes;
  if (n <= 0xFFFF) return Code(0xC5) + BigEndian(n, 2) + bytes;
  return Code(0xC6) + BigEndian(n, 4) + bytes;
}

std::string ArrayHeader(uint32_t count) {
  // Counts below 16 sit in the low four bits: 3 gives 93, while 16 needs DC 00 10.
  if (count < 16) return Code(static_cast<uint8_t>(0x90 | count));
  if (count <= 0xFFFF) return Code(0xDC) + BigEndian(count, 2);
  return Code(0xDD) + BigEndian(count, 4);
}

std::string MapHeader(uint32_t count) {
  // The count is of entries, not items: a header for 2 must be followed by four items, key and
  // value in turn.
  if (count < 16) return Code(static_cast<uint8_t>(0x80 | count));
  if (count <= 0xFFFF) return Code(0xDE) + BigEndian(count, 2);
  return Code(0xDF) + BigEndian(count, 4);
}

// Does not pick the shortest form: Header32(0xDD, 1) gives DD 00 00 00 01 where ArrayHeader(1)
// gives 91. The count may also promise far more items than follow.
std::string Header32(uint8_t code, uint32_t count) { return Code(code) + BigEndian(count, 4); }

std::string Array(std::initializer_list<std::string> items) {
  // The header counts the list's strings, so each string must be exactly one complete encoded item
  // for the array to be well formed.
  std::string out = ArrayHeader(static_cast<uint32_t>(items.size()));
  for (const std::string& item : items) out += item;
  return out;
}

std::string Dynamic(const std::string& type_json, const std::string& value) {
  // The type is JSON text including its quotes. For the type "string" and the value Str("a") the
  // bytes are 92, C4 08, the eight bytes of quoted text, then A1 61.
  return ArrayHeader(2) + Bin(type_json) + value;
}

}  // namespace mp

ovplugin6::DynamicValue MsgPack(const std::string& bytes) {
  ovplugin6::DynamicValue value;
  value.set_msgpack(bytes);
  return value;
}

ovplugin6::DynamicValue Json(const std::string& text) {
  ovplugin6::DynamicValue value;
  value.set_json(text);
  return value;
}

ovplugin6::DynamicValue Both(const std::string& msgpack, const std::string& json) {
  ovplugin6::DynamicValue value;
  value.set_msgpack(msgpack);
  value.set_json(json);
  return value;
}

ovplugin6::DynamicValue Neither() { return ovplugin6::DynamicValue(); }

ovplugin6::CallFunction_Request Call(const std::string& name,
                                     std::vector<ovplugin6::DynamicValue> arguments) {
  ovplugin6::CallFunction_Request request;
  request.set_name(name);
  // The vector is taken by value, so its elements can be moved into the request; their order is
  // the argument order.
  for (ovplugin6::DynamicValue& argument : arguments)
    *request.add_arguments() = std::move(argument);
  return request;
}

ovplugin6::CallFunction_Request CallMsgPack(const std::string& name,
                                            std::initializer_list<std::string> arguments) {
  ovplugin6::CallFunction_Request request;
  request.set_name(name);
  for (const std::string& argument : arguments) request.add_arguments()->set_msgpack(argument);
  return request;
}

// ExpectCall compares error texts for equality, so the wording, blank lines and line ends here
// must match the plug-in's exactly.
std::string CountMismatch(size_t expected, size_t given) {
  return "Unexpected Function Arguments Data: The provider received an unexpected number of "
         "function arguments from Orvane for the given function definition. This is always an "
         "issue in orvane-plugin-framework or Orvane itself and should be reported to the provider "
         "developers.\n\nExpected function arguments: " +
         std::to_string(expected) + "\nGiven function arguments: " + std::to_string(given);
}

// The position appears only in the text. The position field of the response is checked separately,
// through the `argument` given to Refused or Failed.
std::string UnmarshalError(int position, const std::string& cause) {
  return "Unable to Convert Function Argument: An unexpected error was encountered when "
         "converting the function argument from the protocol type. This is always an issue in "
         "orvane-plugin-framework used to implement the provider and should be reported to the "
         "provider developers.\n\nPlease report this to the provider developer:\n\nUnable to "
         "unmarshal DynamicValue at position " +
         std::to_string(position) + ": " + cause;
}

std::string ConvertError(int position, const std::string& cause) {
  return "Unable to Convert Function Argument: An unexpected error was encountered when "
         "converting the function argument from the protocol type. Please report this to the "
         "provider developer:\n\nUnable to convert ovtypes to framework type at position " +
         std::to_string(position) + ": " + cause;
}

// The values follow the field order of Outcome. C3 is true and C2 is false, each a complete
// MessagePack item; `ran` is not consulted when a result is expected.
Outcome Returns(bool value) { return Outcome{value ? "\xC3" : "\xC2", "", std::nullopt, true}; }

Outcome Refused(std::string text, std::optional<int64_t> argument) {
  return Outcome{std::nullopt, std::move(text), argument, false};
}

Outcome Failed(std::string text, std::optional<int64_t> argument) {
  return Outcome{std::nullopt, std::move(text), argument, true};
}

// Read this while the process still runs: once its status file is gone or has no VmHWM line, the
// answer is 0. The number in the line is in KiB, so "VmHWM: 2048 kB" gives 2097152.
uint64_t PeakResidentBytes(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      std::istringstream fields(line.substr(6));
      uint64_t kib = 0;
      fields >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

void ExpectOnlyJsonRecords(const std::string& stderr_text) {
  std::istringstream lines(stderr_text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // ValidateJSON alone would also pass a bare number or an array, so the braces are checked as
    // well. The empty test comes first because front() and back() need a character. A blank line
    // counts as a failure, while wholly empty standard error passes.
    const bool object = !line.empty() && line.front() == '{' && line.back() == '}';
    const zestor::Error invalid = ovtypes::ValidateJSON(line);
    EXPECT_TRUE(object && !invalid)
        << "standard error line " << number << " is no JSON record: " << line.substr(0, 300);
  }
}

void WireTest::SetUp() {
  host::SessionOptions options;
  options.executable = ProviderExecutable();
  options.env.extra = extra_env_;
  zestor::Result<std::unique_ptr<host::PluginSession>> started =
      host::PluginSession::Start(options);
  // A failure here returns with session_ still null. GoogleTest then skips the test body but still
  // runs TearDown, which is why that checks session_.
  ASSERT_TRUE(started.ok()) << started.error().Message();
  session_ = std::move(started).value();
  provider_ = ovplugin6::Provider::NewStub(session_->channel());
}

void WireTest::TearDown() {
  // The plug-in's records and any crash report explain a failure.
  if (HasFailure() && session_) {
    std::cerr << "plug-in standard error (last 20000 bytes):\n";
    const std::string err = session_->process().Stderr();
    std::cerr << (err.size() > 20000 ? err.substr(err.size() - 20000) : err) << "\n";
  }
}

// A function error arrives inside a successful RPC, so the status must be OK for refused and
// failed calls too. The fatal checks return early and so skip the final ExpectStillServing.
void WireTest::ExpectCall(const CallCase& c, std::chrono::milliseconds timeout) {
  SCOPED_TRACE(c.name);
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + timeout);
  ovplugin6::CallFunction_Response response;
  const grpc::Status status = provider_->CallFunction(&context, c.request, &response);
  ASSERT_TRUE(status.ok()) << status.error_code() << " " << status.error_message();
  if (c.want.result) {
    EXPECT_FALSE(response.has_error()) << response.error().text();
    EXPECT_TRUE(response.has_result());
    EXPECT_EQ(response.result().msgpack(), *c.want.result);
    // The result must come as MessagePack alone, with the JSON field left empty.
    EXPECT_TRUE(response.result().json().empty());
  } else {
    ASSERT_TRUE(response.has_error());
    EXPECT_EQ(response.error().text(), c.want.error);
    EXPECT_EQ(response.error().has_function_argument(), c.want.argument.has_value());
    // A missing position has already been reported by the line above, so the value is compared
    // only when both sides have one.
    if (c.want.argument && response.error().has_function_argument()) {
      EXPECT_EQ(response.error().function_argument(), *c.want.argument);
    }
    if (c.want.ran) {
      EXPECT_TRUE(response.has_result());
      EXPECT_EQ(response.result().msgpack(), mp::Unknown());
    } else {
      EXPECT_FALSE(response.has_result()) << "a result with an error the function never ran for";
    }
  }
  ExpectStillServing();
}

void WireTest::ExpectCalls(const std::vector<CallCase>& cases, std::chrono::milliseconds timeout) {
  for (const CallCase& c : cases) ExpectCall(c, timeout);
}

void WireTest::ExpectStillServing() {
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + kTimeout);
  ovplugin6::CallFunction_Response response;
  const grpc::Status status = provider_->CallFunction(
      &context, CallMsgPack("between", {mp::Int(1), mp::Int(10), mp::Int(5)}), &response);
  ASSERT_TRUE(status.ok()) << "the plug-in stopped serving: " << status.error_message();
  EXPECT_FALSE(response.has_error()) << response.error().text();
  EXPECT_EQ(response.result().msgpack(), "\xC3");
}

// Ends the session, so no call can follow it in a test.
void WireTest::ShutdownAndCheck() {
  // The address is used as a file path below, which holds for a Unix socket. It is copied before
  // the plug-in is shut down.
  const std::string socket = session_->handshake().address;
  // Generous: how fast the plug-in ends is not what these tests measure, and
  // a sanitizer's exit checks after large inputs take a while on a busy machine.
  zestor::Result<host::ExitStatus> status = session_->Shutdown(kLargeTimeout);
  ASSERT_TRUE(status.ok()) << status.error().Message();
  EXPECT_TRUE(status->exited && status->code == 0) << status->ToString();
  EXPECT_FALSE(std::filesystem::exists(socket)) << socket;
  // Checked after the shutdown so that records written while the plug-in ends are covered too.
  ExpectOnlyJsonRecords(session_->process().Stderr());
}

}  // namespace zestor::wire
