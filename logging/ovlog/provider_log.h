// Provider-side logging: records and fields on the request's provider root
// logger, for the provider's own code. Nothing is written when the context
// holds no provider logger.
#pragma once

#include <functional>
#include <source_location>
#include <string_view>

#include "common/context.h"
#include "logging/logger.h"
#include "logging/ovsdklog/logger_opts.h"

namespace ovlog {

// The provider logger's configuration and its options (shared with the SDK
// loggers).
using ovsdklog::LoggerOpts;
using ovsdklog::Option;
using Options = ovsdklog::Options;
using ovsdklog::WithAdditionalLocationOffset;
using ovsdklog::WithLevelFromEnv;
using ovsdklog::WithLogName;
using ovsdklog::WithoutLocation;
using ovsdklog::WithOutput;
using ovsdklog::WithRootFields;
using ovsdklog::WithStderrFromInit;

// Sets a field added to every record of the provider logger.
zestor::Context SetField(const zestor::Context& ctx, std::string_view key,
                         const logging::Value& value);

// A context whose provider logger configuration is `update` applied to a copy
// (for omission and masking rules).
zestor::Context UpdateLoggerOpts(const zestor::Context& ctx,
                                 const std::function<void(LoggerOpts&)>& update);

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

}  // namespace ovlog
