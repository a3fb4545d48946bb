// Shared pieces of the wire tests: a plug-in session with a provider stub,
// builders for raw MessagePack and DynamicValue arguments, the fixed texts
// that open argument errors, and the checks every test ends with (the
// plug-in still serves, its standard error holds only JSON records, it
// exits 0 on Shutdown).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "tools/host/plugin_session.h"
#include "tools/host/testing/plugin_under_test.h"

namespace zestor::wire {

using namespace std::chrono_literals;

// The plug-in under test.
inline std::string ProviderExecutable() { return host::PluginUnderTest(); }

// The deadline of one ordinary call; large inputs get their own.
inline constexpr std::chrono::milliseconds kTimeout = 10s;
inline constexpr std::chrono::milliseconds kLargeTimeout = 60s;

// Raw MessagePack items, written byte by byte so that a test can also build
// items a correct writer never would.
namespace mp {

std::string Nil();
std::string Bool(bool value);
// The unknown marker: fixext 1 of type 0 holding one zero byte.
std::string Unknown();
// An integer in its smallest form.
std::string Int(int64_t value);
std::string Uint64(uint64_t value);  // always CF and 8 bytes
std::string Float64(double value);
// A text item (fixstr, str 8, 16 or 32) or a binary item (bin 8, 16, 32).
std::string Str(const std::string& text);
std::string Bin(const std::string& bytes);
// Headers only: the elements or entries follow (or do not).
std::string ArrayHeader(uint32_t count);
std::string MapHeader(uint32_t count);
// A header of the given code followed by a big-endian count, whatever it is.
std::string Header32(uint8_t code, uint32_t count);
std::string Array(std::initializer_list<std::string> items);
// A dynamically typed value: the type form as binary, then the value.
std::string Dynamic(const std::string& type_json, const std::string& value);

}  // namespace mp

// DynamicValue arguments.
ovplugin6::DynamicValue MsgPack(const std::string& bytes);
ovplugin6::DynamicValue Json(const std::string& text);
ovplugin6::DynamicValue Both(const std::string& msgpack, const std::string& json);
ovplugin6::DynamicValue Neither();

ovplugin6::CallFunction_Request Call(const std::string& name,
                                     std::vector<ovplugin6::DynamicValue> arguments);
// Every argument as MessagePack.
ovplugin6::CallFunction_Request CallMsgPack(const std::string& name,
                                            std::initializer_list<std::string> arguments);

// The texts that open argument errors.
std::string CountMismatch(size_t expected, size_t given);
// An argument whose bytes do not decode against its parameter's type.
std::string UnmarshalError(int position, const std::string& cause);
// An argument that decodes but does not fit its parameter's framework type.
std::string ConvertError(int position, const std::string& cause);

// What a CallFunction should answer.
struct Outcome {
  // Present: the call succeeds with this MessagePack result.
  std::optional<std::string> result;
  // Otherwise: the function error's exact text and position, and whether a
  // result (the unknown boolean) comes with it because the function ran.
  std::string error;
  std::optional<int64_t> argument;
  bool ran = false;
};
Outcome Returns(bool value);
// Refused before the function runs: no result.
Outcome Refused(std::string text, std::optional<int64_t> argument = std::nullopt);
// The function ran and failed: the unknown boolean comes with the error.
Outcome Failed(std::string text, std::optional<int64_t> argument = std::nullopt);

struct CallCase {
  std::string name;
  ovplugin6::CallFunction_Request request;
  Outcome want;
};

// The peak resident memory of a process, from /proc (0 when unreadable).
uint64_t PeakResidentBytes(int pid);

// Splits standard error into lines and checks that each is one JSON object.
void ExpectOnlyJsonRecords(const std::string& stderr_text);

class WireTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Extra environment for the plug-in; call before SetUp runs (from a
  // derived fixture's constructor).
  std::map<std::string, std::string> extra_env_;

  // Sends the request and checks the answer against `want`; afterwards a
  // good call must still succeed.
  void ExpectCall(const CallCase& c, std::chrono::milliseconds timeout = kTimeout);
  void ExpectCalls(const std::vector<CallCase>& cases,
                   std::chrono::milliseconds timeout = kTimeout);
  // between(1, 10, 5) answers true.
  void ExpectStillServing();
  // Shutdown ends the plug-in with status 0 and leaves no socket; its
  // standard error holds only JSON records.
  void ShutdownAndCheck();

  int Pid() { return session_->process().pid(); }

  std::unique_ptr<host::PluginSession> session_;
  std::unique_ptr<ovplugin6::Provider::Stub> provider_;
};

}  // namespace zestor::wire
