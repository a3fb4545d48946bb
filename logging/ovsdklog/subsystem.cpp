#include "logging/ovsdklog/subsystem.h"

#include "logging/ovsdklog/context_keys.h"
#include "logging/ovsdklog/logger_opts_context.h"
#include "logging/ovsdklog/root_logger.h"
#include "logging/ovsdklog/subsystem_levels.h"
#include "logging/ovsdklog/write_record.h"

namespace ovsdklog {
namespace {

std::span<const logging::Arg> Span(logging::Args args) { return {args.begin(), args.size()}; }

}  // namespace

zestor::Context NewSubsystem(const zestor::Context& ctx, std::string_view subsystem,
                             const Options& options) {
  const std::shared_ptr<logging::Logger>* root = FindLogger(ctx, kSDKRootKey);
  if (root == nullptr || *root == nullptr) return ctx;

  LoggerOpts opts = ApplyLoggerOpts(options);

  std::shared_ptr<logging::Logger> logger;
  if (const auto* root_options = ctx.Value<logging::LoggerOptions>(kSDKRootOptionsKey)) {
    logging::LoggerOptions subsystem_options = *root_options;
    subsystem_options.Name = root_options->Name + "." + std::string(subsystem);
    if (opts.AdditionalLocationOffset != 1) {
      subsystem_options.AdditionalLocationOffset = opts.AdditionalLocationOffset;
    }
    logger = logging::NewLogger(subsystem_options);
  } else {
    logger = (*root)->Named(subsystem);
    if (opts.AdditionalLocationOffset != 1) {
      (*root)->Warn(
          "Unable to create logging subsystem with AdditionalLocationOffset due to missing root "
          "logger options");
    }
  }

  RecordSubsystemLevel(subsystem, opts.Level);
  if (opts.Level != logging::Level::NoLevel) logger->SetLevel(opts.Level);

  if (opts.IncludeRootFields) {
    if (const LoggerOpts* root_opts = FindLoggerOpts(ctx, kSDKRootLoggerOptsKey)) {
      root_opts->Fields.ForEach([&opts](const std::string& key, const logging::Value& value) {
        opts.Fields.Set(key, value);
      });
    }
  }

  return ctx.WithValues({{SubsystemLoggerOptsKey(subsystem), std::move(opts)},
                         {SubsystemKey(subsystem), std::move(logger)}});
}

zestor::Context SubsystemSetField(const zestor::Context& ctx, std::string_view subsystem,
                                  std::string_view key, const logging::Value& value) {
  return WithLoggerOptsField(ctx, {SubsystemLoggerOptsKey(subsystem)}, key, value);
}

void SubsystemLog(const zestor::Context& ctx, std::string_view subsystem, logging::Level level,
                  std::string_view message, std::span<const logging::Arg> fields,
                  std::source_location location) {
  int32_t created = SubsystemLevelNumber(subsystem);
  if (created < 0 || level == logging::Level::Off || static_cast<int32_t>(level) < created) {
    return;
  }

  KeyBuffer keys;
  const std::shared_ptr<logging::Logger>* logger =
      FindLogger(ctx, keys.Subsystem(subsystem, /*logger_opts=*/false));
  if (logger == nullptr || *logger == nullptr) {
    const std::shared_ptr<logging::Logger>* root = FindLogger(ctx, kSDKRootKey);
    if (root == nullptr || *root == nullptr) return;
    zestor::Context made = NewSubsystem(ctx, subsystem, {});
    made = SubsystemSetField(made, subsystem, "new_logger_warning", kNewLoggerWarning);
    const std::shared_ptr<logging::Logger>* made_logger = FindLogger(made, SubsystemKey(subsystem));
    WriteRecord(**made_logger, FindLoggerOpts(made, SubsystemLoggerOptsKey(subsystem)), level,
                message, fields, location);
    return;
  }
  WriteRecord(**logger, FindLoggerOpts(ctx, keys.Subsystem(subsystem, /*logger_opts=*/true)), level,
              message, fields, location);
}

void SubsystemTrace(const zestor::Context& ctx, std::string_view subsystem,
                    std::string_view message, logging::Args fields, std::source_location location) {
  SubsystemLog(ctx, subsystem, logging::Level::Trace, message, Span(fields), location);
}
void SubsystemDebug(const zestor::Context& ctx, std::string_view subsystem,
                    std::string_view message, logging::Args fields, std::source_location location) {
  SubsystemLog(ctx, subsystem, logging::Level::Debug, message, Span(fields), location);
}
void SubsystemInfo(const zestor::Context& ctx, std::string_view subsystem, std::string_view message,
                   logging::Args fields, std::source_location location) {
  SubsystemLog(ctx, subsystem, logging::Level::Info, message, Span(fields), location);
}
void SubsystemWarn(const zestor::Context& ctx, std::string_view subsystem, std::string_view message,
                   logging::Args fields, std::source_location location) {
  SubsystemLog(ctx, subsystem, logging::Level::Warn, message, Span(fields), location);
}
void SubsystemError(const zestor::Context& ctx, std::string_view subsystem,
                    std::string_view message, logging::Args fields, std::source_location location) {
  SubsystemLog(ctx, subsystem, logging::Level::Error, message, Span(fields), location);
}

}  // namespace ovsdklog
