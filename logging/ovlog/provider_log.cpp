/*
 * Writes the provider's own log records and derives contexts that change what those records carry.
 * The five level functions differ only in the level they hand to Write, which looks up the logger
 * and its configuration in the context and passes both to WriteRecord. SetField and
 * UpdateLoggerOpts replace only the configuration entry, so a change shows in records written with
 * the returned context and not in those written with the old one.
 */
#include "logging/ovlog/provider_log.h"

#include "logging/ovsdklog/context_keys.h"
#include "logging/ovsdklog/logger_opts_context.h"
#include "logging/ovsdklog/root_logger.h"
#include "logging/ovsdklog/write_record.h"

namespace ovlog {
namespace {

void Write(const zestor::Context& ctx, logging::Level level, std::string_view message,
           logging::Args fields, const std::source_location& location) {
  const std::shared_ptr<logging::Logger>* logger =
      ovsdklog::FindLogger(ctx, ovsdklog::kProviderRootKey);
  // Null means no entry under the key, and an entry may also hold an empty pointer; either way the
  // record is dropped silently.
  if (logger == nullptr || *logger == nullptr) return;
  // The configuration is passed as a pointer to avoid a copy per record, and is null when the
  // context holds a logger without one.
  ovsdklog::WriteRecord(**logger,
                        ovsdklog::FindLoggerOpts(ctx, ovsdklog::kProviderRootLoggerOptsKey), level,
                        message, {fields.begin(), fields.size()}, location);
}

}  // namespace

zestor::Context SetField(const zestor::Context& ctx, std::string_view key,
                         const logging::Value& value) {
  return ovsdklog::WithLoggerOptsField(ctx, {ovsdklog::kProviderRootLoggerOptsKey}, key, value);
}

zestor::Context UpdateLoggerOpts(const zestor::Context& ctx,
                                 const std::function<void(LoggerOpts&)>& update) {
  return ovsdklog::UpdateLoggerOpts(ctx, ovsdklog::kProviderRootLoggerOptsKey, update);
}

// The default `location` is evaluated where the caller stands, so it has to be handed down; asking
// for the current location in here would name this file instead.
void Trace(const zestor::Context& ctx, std::string_view message, logging::Args fields,
           std::source_location location) {
  Write(ctx, logging::Level::Trace, message, fields, location);
}
void Debug(const zestor::Context& ctx, std::string_view message, logging::Args fields,
           std::source_location location) {
  Write(ctx, logging::Level::Debug, message, fields, location);
}
void Info(const zestor::Context& ctx, std::string_view message, logging::Args fields,
          std::source_location location) {
  Write(ctx, logging::Level::Info, message, fields, location);
}
void Warn(const zestor::Context& ctx, std::string_view message, logging::Args fields,
          std::source_location location) {
  Write(ctx, logging::Level::Warn, message, fields, location);
}
void Error(const zestor::Context& ctx, std::string_view message, logging::Args fields,
           std::source_location location) {
  Write(ctx, logging::Level::Error, message, fields, location);
}

}  // namespace ovlog
