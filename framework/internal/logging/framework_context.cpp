/*
 * Writes the framework's log records through one ovsdklog subsystem stored in the request context.
 * InitContext makes that subsystem anew for a context, while FrameworkLoggers keeps a maker that
 * serves many requests; one of the two comes before any logging on that context. The functions for
 * the log levels all go through one helper, which passes the caller's source location on.
 */
#include "framework/internal/logging/framework_context.h"

#include "logging/ovsdklog/logger_opts.h"
#include "logging/ovsdklog/subsystem.h"

namespace framework_logging {
namespace {

// `location` has no default here on purpose: a default would be evaluated inside the wrappers
// below and name this file instead of the place that logged.
void Write(const zestor::Context& ctx, logging::Level level, std::string_view message,
           logging::Args fields, const std::source_location& location) {
  ovsdklog::SubsystemLog(ctx, kSubsystemFramework, level, message, {fields.begin(), fields.size()},
                         location);
}

}  // namespace

zestor::Context InitContext(const zestor::Context& ctx, const zestor::Environment& environment) {
  return ovsdklog::NewSubsystem(
      ctx, kSubsystemFramework,
      {ovsdklog::WithAdditionalLocationOffset(1),
       ovsdklog::WithLevelFromEnv("OV_LOG_SDK_FRAMEWORK", {}, environment),
       ovsdklog::WithRootFields()});
}

// The level variable is handed over by name and not as a WithLevelFromEnv option as in
// InitContext, because the maker outlives single requests and must read the variable again for
// each.
FrameworkLoggers::FrameworkLoggers(const zestor::Environment& environment)
    : maker_(std::string(kSubsystemFramework),
             {ovsdklog::WithAdditionalLocationOffset(1), ovsdklog::WithRootFields()},
             "OV_LOG_SDK_FRAMEWORK", environment) {}

std::optional<zestor::CallValues> FrameworkLoggers::Values(const zestor::Context& ctx) const {
  zestor::CallValues values;
  // On false, whatever was filled in is discarded, and the caller has to fall back to Init.
  if (!maker_.Values(ctx, &values.shared, &values.own)) return std::nullopt;
  return values;
}

void FrameworkTrace(const zestor::Context& ctx, std::string_view message, logging::Args fields,
                    std::source_location location) {
  Write(ctx, logging::Level::Trace, message, fields, location);
}
void FrameworkDebug(const zestor::Context& ctx, std::string_view message, logging::Args fields,
                    std::source_location location) {
  Write(ctx, logging::Level::Debug, message, fields, location);
}
void FrameworkWarn(const zestor::Context& ctx, std::string_view message, logging::Args fields,
                   std::source_location location) {
  Write(ctx, logging::Level::Warn, message, fields, location);
}
void FrameworkError(const zestor::Context& ctx, std::string_view message, logging::Args fields,
                    std::source_location location) {
  Write(ctx, logging::Level::Error, message, fields, location);
}

// Returns a derived context and leaves `ctx` as it was, so the path appears only on records
// written through the result.
zestor::Context FrameworkWithAttributePath(const zestor::Context& ctx, std::string_view path) {
  return ovsdklog::SubsystemSetField(ctx, kSubsystemFramework, kKeyAttributePath, path);
}

}  // namespace framework_logging
