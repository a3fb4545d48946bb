// Fuzzes the argument decoder against every check function's definition, and
// runs the function on whatever decodes, as a host call travels: lookup,
// decoding of the wire arguments, the server's call step, the result's
// MessagePack form.
//
// Input: the first byte picks the function (by name order); then each
// argument is a header byte and its bytes. The header's low two bits say how
// the argument travels (0 MessagePack, 1 JSON, 2 both with the same bytes,
// 3 neither: an absent list entry when bit 2 is set, else a record with no
// bytes); its top five bits are the byte count, 31 meaning that the count
// follows in two bytes, low byte first. The last argument takes what is left
// when the count runs past the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/context.h"
#include "framework/function/func_error.h"
#include "framework/internal/fromproto6/arguments_data.h"
#include "framework/internal/fwserver/call_function.h"
#include "framework/internal/fwserver/server.h"
#include "internal/provider/zestor_provider.h"
#include "protocol/ovprotov6/dynamic_value.h"

namespace {

constexpr size_t kMaxArguments = 16;

struct Catalogue {
  std::unique_ptr<fwserver::Server> server;
  std::vector<std::string> names;
};

const Catalogue& Functions() {
  static const Catalogue* const catalogue = [] {
    auto* c = new Catalogue{std::make_unique<fwserver::Server>(provider::New("fuzz")()), {}};
    auto [definitions, diagnostics] =
        c->server->FunctionDefinitions(zestor::Context::Background());
    if (diagnostics.HasError() || definitions.empty()) __builtin_trap();
    for (const auto& entry : definitions) c->names.push_back(entry.first);
    return c;
  }();
  return *catalogue;
}

std::vector<std::optional<ovprotov6::DynamicValue>> ReadArguments(const uint8_t* data,
                                                                  size_t size) {
  std::vector<std::optional<ovprotov6::DynamicValue>> arguments;
  size_t at = 0;
  while (at < size && arguments.size() < kMaxArguments) {
    const uint8_t header = data[at++];
    size_t count = header >> 3;
    if (count == 31) {
      count = 0;
      if (at < size) count = data[at++];
      if (at < size) count |= static_cast<size_t>(data[at++]) << 8;
    }
    count = std::min(count, size - at);
    std::string bytes(reinterpret_cast<const char*>(data + at), count);
    at += count;
    switch (header & 3) {
      case 0:
        arguments.push_back(ovprotov6::DynamicValue{.MsgPack = std::move(bytes), .JSON = {}});
        break;
      case 1:
        arguments.push_back(ovprotov6::DynamicValue{.MsgPack = {}, .JSON = std::move(bytes)});
        break;
      case 2:
        arguments.push_back(ovprotov6::DynamicValue{.MsgPack = bytes, .JSON = bytes});
        break;
      default:
        if (header & 4) {
          arguments.push_back(std::nullopt);
        } else {
          arguments.emplace_back(std::in_place);  // a record with neither field
        }
    }
  }
  return arguments;
}

struct Outcome {
  std::optional<function::FuncError> error;
  std::optional<std::string> result;
  bool operator==(const Outcome&) const = default;
};

Outcome Call(fwserver::Server& server, const std::string& name,
             const std::vector<std::optional<ovprotov6::DynamicValue>>& arguments) {
  const zestor::Context ctx = zestor::Context::Background();
  Outcome outcome;
  auto [fn, lookup_error] = server.Function(ctx, name);
  auto [definition, definition_error] = server.FunctionDefinition(ctx, name);
  if (lookup_error || definition_error || fn == nullptr) __builtin_trap();

  auto [data, decode_error] = fromproto6::ArgumentsData(ctx, arguments, definition);
  if (decode_error) {
    // A decoding failure explains itself, and names only a position that
    // exists.
    const int64_t positions = static_cast<int64_t>(
        std::max(arguments.size(), definition.Parameters.size() + 1));
    if (decode_error->Text.empty()) __builtin_trap();
    if (decode_error->FunctionArgument &&
        (*decode_error->FunctionArgument < 0 || *decode_error->FunctionArgument >= positions)) {
      __builtin_trap();
    }
    outcome.error = decode_error;
    return outcome;
  }
  if (!definition.VariadicParameter && arguments.size() != definition.Parameters.size()) {
    __builtin_trap();
  }

  const fwserver::CallFunctionRequest request{
      .Arguments = std::move(data), .Function = std::move(fn), .FunctionDefinition = definition};
  fwserver::CallFunctionResponse response;
  server.CallFunction(ctx, &request, &response);
  outcome.error = response.Error;
  if (outcome.error) {
    if (outcome.error->Text.empty()) __builtin_trap();
    return outcome;
  }
  // Without an error every check ends with a known Bool.
  const attr::AnyValue& value = response.Result.Value();
  if (!value) __builtin_trap();
  const zestor::Result<ovtypes::Value> wire = value->ToOrvaneValue(ctx);
  if (!wire.ok()) __builtin_trap();
  const zestor::Result<std::string> bytes = wire->MarshalMsgPack(value->Type(ctx)->OrvaneType(ctx));
  if (!bytes.ok() || (*bytes != "\xc2" && *bytes != "\xc3")) __builtin_trap();
  outcome.result = *bytes;
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Catalogue& catalogue = Functions();
  const std::string& name = catalogue.names[data[0] % catalogue.names.size()];
  const auto arguments = ReadArguments(data + 1, size - 1);
  const Outcome first = Call(*catalogue.server, name, arguments);
  // The same call gives the same outcome ("expired" reads the clock, which
  // may pass the instant in between).
  if (name != "expired" && !(Call(*catalogue.server, name, arguments) == first)) __builtin_trap();
  return 0;
}
