// The protocol server's records about what came back from downstream: the
// response summary with its duration, each diagnostic, the function error,
// the announced capabilities and deferrals.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/context.h"
#include "protocol/ovprotov6/deferred.h"
#include "protocol/ovprotov6/diagnostic.h"
#include "protocol/ovprotov6/dynamic_value.h"
#include "protocol/ovprotov6/function.h"
#include "protocol/ovprotov6/server_capabilities.h"

namespace ov6server {

// A context that remembers when the request went downstream.
zestor::Context WithRequestStart(const zestor::Context& ctx,
                                 std::chrono::steady_clock::time_point start);
// Whole milliseconds since that start (truncated), or none without one.
std::optional<int64_t> RequestDurationMs(const zestor::Context& ctx,
                                         std::chrono::steady_clock::time_point now);

// "Received downstream response" with the diagnostic counts and the
// duration, then one record per present diagnostic.
void LogDiagnosticsResponse(const zestor::Context& ctx, const ovprotov6::Diagnostics& diagnostics);
// "Received downstream response" with "function_error_exists" and the
// duration, then "Response contains function error" when there is one, its
// text with the call's argument texts masked (argument_masking.h).
void LogFunctionResponse(const zestor::Context& ctx,
                         const std::optional<ovprotov6::FunctionError>& error,
                         const std::vector<std::optional<ovprotov6::DynamicValue>>& arguments);
// "Announced server capabilities"; all false when there are none.
void LogServerCapabilities(const zestor::Context& ctx,
                           const std::optional<ovprotov6::ServerCapabilities>& capabilities);
// "Announced client capabilities" with deferral, or "No announced client
// capabilities".
template <typename Capabilities>
void LogClientCapabilities(const zestor::Context& ctx,
                           const std::optional<Capabilities>& capabilities);
void LogClientCapabilities(const zestor::Context& ctx, std::optional<bool> deferral_allowed);

// For a response holding a deferral: logs it and, unless the request allowed
// deferrals, appends the invalid-deferral diagnostic to `diagnostics`.
void CheckDeferral(const zestor::Context& ctx, const std::optional<ovprotov6::Deferred>& deferred,
                   bool deferral_allowed, ovprotov6::Diagnostics& diagnostics);

template <typename Capabilities>
void LogClientCapabilities(const zestor::Context& ctx,
                           const std::optional<Capabilities>& capabilities) {
  LogClientCapabilities(
      ctx, capabilities ? std::optional<bool>(capabilities->DeferralAllowed) : std::nullopt);
}

}  // namespace ov6server
