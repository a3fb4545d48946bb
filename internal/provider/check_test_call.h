// Test support: calls a check function of the real provider the way a host
// call travels, from MessagePack (or JSON) argument bytes through the
// framework's argument decoder and Run to the MessagePack-encoded result.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/function/func_error.h"
#include "framework/internal/fwserver/server.h"
#include "protocol/ovprotov6/dynamic_value.h"
#include "protocol/ovtypes/type.h"
#include "protocol/ovtypes/value.h"

namespace provider::calltest {

// The encoded results a host receives for a Bool return.
inline const std::string kTrue = "\xc3";
inline const std::string kFalse = "\xc2";
inline const std::string kUnknown = std::string("\xd4\x00\x00", 3);

struct CallOutcome {
  std::optional<function::FuncError> error{};
  // The result's MessagePack bytes; absent when the call failed before the
  // function ran (lookup or argument decoding).
  std::optional<std::string> result{};
};

// Calls `name` as the protocol bridge does: looks the function and its
// definition up in a framework server holding a new ZestorProvider, decodes
// `arguments` against the definition, runs the server's call step and encodes
// the result against its type.
CallOutcome CallCheckFunction(std::string_view name,
                              const std::vector<ovprotov6::DynamicValue>& arguments);
// The same through `server`, which may be shared by calls on other threads.
CallOutcome CallCheckFunction(fwserver::Server& server, std::string_view name,
                              const std::vector<ovprotov6::DynamicValue>& arguments);

// An argument carried as raw MessagePack bytes.
ovprotov6::DynamicValue MsgPackArgument(std::string bytes);
// An argument carried as JSON text.
ovprotov6::DynamicValue JSONArgument(std::string text);
// `value` encoded as MessagePack against `type` (its own type when absent).
ovprotov6::DynamicValue ValueArgument(const ovtypes::Value& value,
                                      const std::optional<ovtypes::Type>& type = std::nullopt);
// Common argument kinds, MessagePack-encoded. A number given as decimal text
// is parsed at full precision and travels in the smallest exact form.
ovprotov6::DynamicValue StringArgument(const std::string& text);
ovprotov6::DynamicValue NumberTextArgument(const std::string& decimal);
ovprotov6::DynamicValue IntegerArgument(long long value);
ovprotov6::DynamicValue BoolArgument(bool value);
ovprotov6::DynamicValue StringListArgument(const std::vector<std::string>& elements);
ovprotov6::DynamicValue StringMapArgument(
    const std::vector<std::pair<std::string, std::string>>& entries);
// A null or an unknown value of `type`.
ovprotov6::DynamicValue NullArgument(const ovtypes::Type& type);
ovprotov6::DynamicValue UnknownArgument(const ovtypes::Type& type);

// One expected outcome of a successful check: the arguments and the Bool the
// call must return, without a function error.
struct CheckCase {
  std::string function;
  std::vector<ovprotov6::DynamicValue> arguments;
  bool want;
};

// Calls every case and expects its Bool result and no function error; each
// failure names the case's position in the table, its function and its
// arguments' bytes.
void ExpectCheckResults(const std::vector<CheckCase>& cases);

// The arguments' bytes, quoted, for failure messages.
std::string DescribeArguments(const std::vector<ovprotov6::DynamicValue>& arguments);

}  // namespace provider::calltest
