/*
 * Turns what came back from a downstream provider into protocol log records. The request's start
 * time travels in the context: WithRequestStart stores it and the two response loggers read it
 * back through DurationNow, so they must be given a context derived from the one WithRequestStart
 * returned, or the record has no duration. Absent diagnostics, errors and deferrals are skipped.
 * CheckDeferral alone also changes data, by appending to the caller's diagnostics.
 */
#include "protocol/ovprotov6/ov6server/response_logging.h"

#include <string>
#include <vector>

#include "logging/value.h"
#include "protocol/internal/logging/keys.h"
#include "protocol/internal/logging/protocol_context.h"
#include "protocol/ovprotov6/ov6server/argument_masking.h"
#include "protocol/ovprotov6/ov6server/invalid_deferral.h"

namespace ov6server {
namespace {

namespace pl = protocol_logging;

// Under its own key, so nothing else in the context can shadow it.
constexpr std::string_view kRequestStartKey = "ov6server.request-start";

std::optional<int64_t> DurationNow(const zestor::Context& ctx) {
  return RequestDurationMs(ctx, std::chrono::steady_clock::now());
}

}  // namespace

zestor::Context WithRequestStart(const zestor::Context& ctx,
                                 std::chrono::steady_clock::time_point start) {
  // RequestDurationMs looks this key up with the same time_point type, so the key and the type
  // must change in both places together.
  return ctx.WithValue(std::string(kRequestStartKey), start);
}

std::optional<int64_t> RequestDurationMs(const zestor::Context& ctx,
                                         std::chrono::steady_clock::time_point now) {
  const auto* start = ctx.Value<std::chrono::steady_clock::time_point>(kRequestStartKey);
  if (start == nullptr) return std::nullopt;
  // The cast drops the fraction: 2.9 ms gives 2, and 0.4 ms gives 0. Zero is still a duration,
  // because callers test whether a value is present and not whether it is nonzero.
  return std::chrono::duration_cast<std::chrono::milliseconds>(now - *start).count();
}

void LogDiagnosticsResponse(const zestor::Context& ctx, const ovprotov6::Diagnostics& diagnostics) {
  int64_t errors = 0;
  int64_t warnings = 0;
  for (const std::optional<ovprotov6::Diagnostic>& diagnostic : diagnostics) {
    if (!diagnostic) continue;
    // Any other severity is in neither count, although the loop below still logs it. One error,
    // one warning and one diagnostic of another severity give the counts 1 and 1, followed by
    // three records.
    if (diagnostic->Severity == ovprotov6::DiagnosticSeverity::kError) ++errors;
    if (diagnostic->Severity == ovprotov6::DiagnosticSeverity::kWarning) ++warnings;
  }
  std::optional<int64_t> duration = DurationNow(ctx);
  // Without a start time the duration key is left out, so a reader can tell an unknown duration
  // from one of 0 ms.
  if (duration) {
    pl::ProtocolTrace(ctx, "Received downstream response",
                      {pl::kKeyDiagnosticErrorCount, errors, pl::kKeyDiagnosticWarningCount,
                       warnings, pl::kKeyRequestDurationMs, *duration});
  } else {
    pl::ProtocolTrace(
        ctx, "Received downstream response",
        {pl::kKeyDiagnosticErrorCount, errors, pl::kKeyDiagnosticWarningCount, warnings});
  }

  for (const std::optional<ovprotov6::Diagnostic>& diagnostic : diagnostics) {
    if (!diagnostic) continue;
    // Declared before the field list and outside the if below, so the text lives until the record
    // is written even if an argument only refers to it.
    std::string attribute;
    // Keys and values alternate in this list, so anything added must be pushed as a key followed
    // by its value.
    std::vector<logging::Arg> fields = {
        pl::kKeyDiagnosticSeverity, ovprotov6::String(diagnostic->Severity),
        pl::kKeyDiagnosticSummary,  diagnostic->Summary,
        pl::kKeyDiagnosticDetail,   diagnostic->Detail};
    if (diagnostic->Attribute) {
      attribute = diagnostic->Attribute->String();
      fields.push_back(pl::kKeyDiagnosticAttribute);
      fields.push_back(attribute);
    }
    switch (diagnostic->Severity) {
      case ovprotov6::DiagnosticSeverity::kError:
        pl::ProtocolLog(ctx, logging::Level::Error, "Response contains error diagnostic", fields);
        break;
      case ovprotov6::DiagnosticSeverity::kWarning:
        pl::ProtocolLog(ctx, logging::Level::Warn, "Response contains warning diagnostic", fields);
        break;
      // A severity outside the two known ones is still logged, at warning level, so no present
      // diagnostic is dropped.
      default:
        pl::ProtocolLog(ctx, logging::Level::Warn, "Response contains unknown diagnostic", fields);
        break;
    }
  }
}

void LogFunctionResponse(const zestor::Context& ctx,
                         const std::optional<ovprotov6::FunctionError>& error,
                         const std::vector<std::optional<ovprotov6::DynamicValue>>& arguments) {
  // An error object that has empty text and no argument position counts as no error: the summary
  // says false and the function returns before the error record. Either part alone is enough to
  // count.
  bool has_text = error && !error->Text.empty();
  bool has_argument = error && error->FunctionArgument.has_value();
  std::vector<logging::Arg> summary = {pl::kKeyFunctionErrorExists, has_text || has_argument};
  std::optional<int64_t> duration = DurationNow(ctx);
  if (duration) {
    summary.push_back(pl::kKeyRequestDurationMs);
    summary.push_back(*duration);
  }
  pl::ProtocolLog(ctx, logging::Level::Trace, "Received downstream response", summary);

  if (!has_text && !has_argument) return;
  std::vector<logging::Arg> fields;
  std::string text;
  if (has_text) {
    // The record receives the masked copy, while error->Text itself stays as it was for the
    // caller.
    text = MaskArgumentTexts(error->Text, ArgumentTexts(arguments, error->Text));
    fields.push_back(pl::kKeyFunctionErrorText);
    fields.push_back(text);
  }
  if (has_argument) {
    fields.push_back(pl::kKeyFunctionErrorArgument);
    fields.push_back(*error->FunctionArgument);
  }
  pl::ProtocolLog(ctx, logging::Level::Error, "Response contains function error", fields);
}

void LogServerCapabilities(const zestor::Context& ctx,
                           const std::optional<ovprotov6::ServerCapabilities>& capabilities) {
  ovprotov6::ServerCapabilities flags = capabilities.value_or(ovprotov6::ServerCapabilities{});
  pl::ProtocolTrace(
      ctx, "Announced server capabilities",
      {pl::kKeyServerCapabilityGetProviderSchemaOptional, flags.GetProviderSchemaOptional,
       pl::kKeyServerCapabilityMoveResourceState, flags.MoveResourceState,
       pl::kKeyServerCapabilityPlanDestroy, flags.PlanDestroy});
}

void LogClientCapabilities(const zestor::Context& ctx, std::optional<bool> deferral_allowed) {
  // None and false differ here: none means that the request carried no capabilities at all, while
  // false is logged as an announced capability that is switched off.
  if (!deferral_allowed) {
    pl::ProtocolTrace(ctx, "No announced client capabilities");
    return;
  }
  pl::ProtocolTrace(ctx, "Announced client capabilities",
                    {pl::kKeyClientCapabilityDeferralAllowed, *deferral_allowed});
}

void CheckDeferral(const zestor::Context& ctx, const std::optional<ovprotov6::Deferred>& deferred,
                   bool deferral_allowed, ovprotov6::Diagnostics& diagnostics) {
  if (!deferred) return;
  pl::ProtocolTrace(ctx, "Received downstream deferred response",
                    {pl::kKeyDeferredReason, ovprotov6::String(deferred->Reason)});
  // The trace above comes first, so a refused deferral is logged too. The new diagnostic goes
  // after those already in the list, and LogDiagnosticsResponse reports it only if it is called
  // after this function.
  if (!deferral_allowed) {
    diagnostics.emplace_back(InvalidDeferredResponseDiagnostic(deferred->Reason));
  }
}

}  // namespace ov6server
