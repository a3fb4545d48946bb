/*
 * Makes root loggers, puts them in a derived context next to the options they were made with, and
 * writes records on the SDK root. Both factories go through one helper, which takes a child of a
 * test sink found in the context or else builds a JSON logger under a process-wide mutex. The
 * level functions share one path that looks up the logger and the root's fields in the context and
 * hands both to WriteRecord.
 */
#include "logging/ovsdklog/root_logger.h"

#include <mutex>

#include "logging/ovsdklog/context_keys.h"
#include "logging/ovsdklog/logger_opts_context.h"
#include "logging/ovsdklog/write_record.h"

namespace ovsdklog {
namespace {

// Every request makes its own root loggers, all writing to the same few
// outputs; one lock for all of them keeps records of concurrent requests from
// interleaving in a shared pipe.
std::shared_ptr<std::mutex> RootLoggersMutex() {
  // Allocated once and not destroyed, so code that still logs while the process shuts down finds a
  // live mutex.
  static const std::shared_ptr<std::mutex>* const mutex =
      new std::shared_ptr<std::mutex>(std::make_shared<std::mutex>());
  return *mutex;
}

// The options are stored beside the logger because NewSubsystem builds its loggers from a copy of
// them, which gives a subsystem the root's output and mutex.
zestor::Context NewRootLogger(const zestor::Context& ctx, const Options& options,
                              std::string_view default_name, std::string_view logger_key,
                              std::string_view options_key) {
  LoggerOpts opts = ApplyLoggerOpts(options);
  if (opts.Name.empty()) opts.Name = std::string(default_name);

  std::shared_ptr<logging::Logger> logger;
  logging::LoggerOptions logger_options;
  const std::shared_ptr<logging::Logger>* sink = FindLogger(ctx, kSinkKey);
  const logging::LoggerOptions* sink_options = ctx.Value<logging::LoggerOptions>(kSinkOptionsKey);
  if (sink != nullptr && *sink != nullptr) {
    // The child is derived from the sink, so the output, time and location settings in `opts` play
    // no part in this branch.
    logger = (*sink)->Named(opts.Name);
    if (sink_options != nullptr) logger_options = *sink_options;
    logger_options.Name = opts.Name;
    if (opts.Level != logging::Level::NoLevel) logger->SetLevel(opts.Level);
  } else {
    logger_options.Name = opts.Name;
    // NoLevel means that no level was asked for. Trace then lets a subsystem without a level of
    // its own, which copies these options, write everything too.
    logger_options.Level =
        opts.Level == logging::Level::NoLevel ? logging::Level::Trace : opts.Level;
    logger_options.Output = opts.Output;
    logger_options.Mutex = RootLoggersMutex();
    logger_options.JSONFormat = true;
    logger_options.IndependentLevels = true;
    logger_options.IncludeLocation = opts.IncludeLocation;
    logger_options.DisableTime = !opts.IncludeTime;
    logger_options.AdditionalLocationOffset = opts.AdditionalLocationOffset;
    logger = logging::NewLogger(logger_options);
  }
  return ctx.WithValues({{std::string(logger_key), std::move(logger)},
                         {std::string(options_key), std::move(logger_options)}});
}

void WriteOnRoot(const zestor::Context& ctx, logging::Level level, std::string_view message,
                 std::span<const logging::Arg> fields, const std::source_location& location) {
  const std::shared_ptr<logging::Logger>* logger = FindLogger(ctx, kSDKRootKey);
  if (logger == nullptr || *logger == nullptr) return;
  WriteRecord(**logger, FindLoggerOpts(ctx, kSDKRootLoggerOptsKey), level, message, fields,
              location);
}

// The span only points at the arguments, so it must not be kept past the call that received them.
std::span<const logging::Arg> Span(logging::Args args) { return {args.begin(), args.size()}; }

}  // namespace

zestor::Context NewRootSDKLogger(const zestor::Context& ctx, const Options& options) {
  return NewRootLogger(ctx, options, "sdk", kSDKRootKey, kSDKRootOptionsKey);
}

zestor::Context NewRootProviderLogger(const zestor::Context& ctx, const Options& options) {
  return NewRootLogger(ctx, options, "provider", kProviderRootKey, kProviderRootOptionsKey);
}

// The field goes into the LoggerOpts of the returned context, not into the logger, so requests
// sharing one logger can carry different fields.
zestor::Context SetField(const zestor::Context& ctx, std::string_view key,
                         const logging::Value& value) {
  return WithLoggerOptsField(ctx, {kSDKRootLoggerOptsKey}, key, value);
}

// The default `location` is evaluated where the caller wrote the call. It is passed on explicitly,
// since taking it anew in here would name this file.
void Trace(const zestor::Context& ctx, std::string_view message, logging::Args fields,
           std::source_location location) {
  WriteOnRoot(ctx, logging::Level::Trace, message, Span(fields), location);
}
void Debug(const zestor::Context& ctx, std::string_view message, logging::Args fields,
           std::source_location location) {
  WriteOnRoot(ctx, logging::Level::Debug, message, Span(fields), location);
}
void Info(const zestor::Context& ctx, std::string_view message, logging::Args fields,
          std::source_location location) {
  WriteOnRoot(ctx, logging::Level::Info, message, Span(fields), location);
}
void Warn(const zestor::Context& ctx, std::string_view message, logging::Args fields,
          std::source_location location) {
  WriteOnRoot(ctx, logging::Level::Warn, message, Span(fields), location);
}
void Error(const zestor::Context& ctx, std::string_view message, logging::Args fields,
           std::source_location location) {
  WriteOnRoot(ctx, logging::Level::Error, message, Span(fields), location);
}
void Log(const zestor::Context& ctx, logging::Level level, std::string_view message,
         std::span<const logging::Arg> fields, std::source_location location) {
  WriteOnRoot(ctx, level, message, fields, location);
}

}  // namespace ovsdklog
