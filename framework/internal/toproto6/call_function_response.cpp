/*
 * Builds the protocol answer to a function call from the framework's result and error. The result
 * is encoded first, which yields bytes, a new function error or neither, and that error is then
 * joined with the one the call already reported. Result and error are filled independently, so an
 * answer can carry an encoded result together with an error from the call itself.
 */
#include "framework/internal/toproto6/call_function_response.h"

#include <optional>
#include <string>
#include <utility>

#include "framework/attr/type.h"
#include "framework/attr/value.h"
#include "framework/function/func_error.h"
#include "framework/internal/toproto6/function.h"

namespace toproto6 {
namespace {

// Common start of both encoding errors. It ends in a space because the callers append the next
// sentence directly.
constexpr char kResultSummary[] =
    "Unable to Convert Function Result Data: An unexpected error was encountered when converting "
    "the function result data to the protocol type. ";

// The MessagePack form of the result, or the function error that says why
// there is none.
std::pair<std::optional<ovprotov6::DynamicValue>, std::optional<function::FuncError>> EncodeResult(
    const zestor::Context& ctx, const attr::AnyValue& value) {
  // No value is a valid outcome, not a failure: both halves stay empty and the response has no
  // result.
  if (!value) return {std::nullopt, std::nullopt};
  const attr::AnyType type = value->Type(ctx);
  // A value may report no type; a default wire type then stands in, so that the null handle is not
  // dereferenced.
  const ovtypes::Type wire_type = type ? type->OrvaneType(ctx) : ovtypes::Type();
  zestor::Result<ovtypes::Value> wire_value = value->ToOrvaneValue(ctx);
  if (!wire_value.ok()) {
    return {std::nullopt, function::NewFuncError(std::string(kResultSummary) +
                                                 "Please report this to the provider developer:\n\n"
                                                 "Unable to convert framework type to ovtypes: " +
                                                 wire_value.error().Message())};
  }
  // The value is written under the type it reports itself, so a mismatch between the two surfaces
  // here as an error.
  zestor::Result<std::string> encoded = wire_value->MarshalMsgPack(wire_type);
  if (!encoded.ok()) {
    return {std::nullopt,
            function::NewFuncError(
                std::string(kResultSummary) +
                "This is always an issue in orvane-plugin-framework used to implement the provider "
                "and should be reported to the provider developers.\n\n"
                "Unable to create DynamicValue: " +
                encoded.error().Message())};
  }
  return {ovprotov6::DynamicValue{.MsgPack = std::move(*encoded), .JSON = std::nullopt},
          std::nullopt};
}

}  // namespace

ovprotov6::CallFunctionResponse CallFunctionResponse(
    const zestor::Context& ctx, const fwserver::CallFunctionResponse& response) {
  auto [result, result_error] = EncodeResult(ctx, response.Result.Value());
  ovprotov6::CallFunctionResponse out;
  out.Result = std::move(result);
  // The call's own error goes first, so its text precedes that of an encoding error. Either one
  // may be absent.
  out.Error = FunctionError(function::ConcatFuncErrors(response.Error, result_error));
  return out;
}

}  // namespace toproto6
