// The per-request root loggers: the SDK root logger ("sdk") and the provider
// root logger ("provider"), stored in the context together with the
// structured-logger options they were made with. Records on the SDK root go
// through the shared write path with the root's fields.
#pragma once

#include <source_location>
#include <span>
#include <string_view>

#include "common/context.h"
#include "logging/logger.h"
#include "logging/ovsdklog/logger_opts.h"

namespace ovsdklog {

// A context holding a new SDK root logger made from `options` (name "sdk"
// unless one is given; level trace unless one is given). With a test sink in
// the context the logger is a named sub-logger of the sink. The root's
// LoggerOpts in the context are left as they are.
zestor::Context NewRootSDKLogger(const zestor::Context& ctx, const Options& options);
// The same for the provider root logger (name "provider" unless given).
zestor::Context NewRootProviderLogger(const zestor::Context& ctx, const Options& options);

// The logger stored under `key`, or null.
inline const std::shared_ptr<logging::Logger>* FindLogger(const zestor::Context& ctx,
                                                          std::string_view key) {
  return ctx.Value<std::shared_ptr<logging::Logger>>(key);
}

// Sets a field added to every record of the SDK root logger.
zestor::Context SetField(const zestor::Context& ctx, std::string_view key,
                         const logging::Value& value);

// Records on the SDK root logger; nothing is written without one.
void Trace(const zestor::Context& ctx, std::string_view message, logging::Args fields = {},
           std::source_location location = std::source_location::current());
void Debug(const zestor::Context& ctx, std::string_view message, logging::Args fields = {},
           std::source_location location = std::source_location::current());
void Info(const zestor::Context& ctx, std::string_view message, logging::Args fields = {},
          std::source_location location = std::source_location::current());
void Warn(const zestor::Context& ctx, std::string_view message, logging::Args fields = {},
          std::source_location location = std::source_location::current());
void Error(const zestor::Context& ctx, std::string_view message, logging::Args fields = {},
           std::source_location location = std::source_location::current());
// Any level, with the fields as a span.
void Log(const zestor::Context& ctx, logging::Level level, std::string_view message,
         std::span<const logging::Arg> fields,
         std::source_location location = std::source_location::current());

}  // namespace ovsdklog
