#include "logging/ovsdklog/subsystem.h"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "logging/ovsdklog/context_keys.h"
#include "logging/ovsdklog/logger_opts_context.h"
#include "logging/ovsdklog/root_logger.h"
#include "logging/ovsdklog/subsystem_levels.h"
#include "logging/ovsdklog/write_record.h"

namespace ovsdklog {
namespace {

std::span<const logging::Arg> Span(logging::Args args) { return {args.begin(), args.size()}; }

// The subsystem loggers made last, one per subsystem name. Requests that
// share a root logger (made once for the process) get the same subsystem
// logger, which is then not made again for each of them. A logger depends
// only on the root's options, the name, the location offset and the level,
// and the root's options come with the root logger.
class MadeSubsystems {
 public:
  std::shared_ptr<logging::Logger> Find(std::string_view subsystem,
                                        const std::shared_ptr<logging::Logger>& root, int offset,
                                        logging::Level level) {
    std::shared_lock<std::shared_mutex> lock(mu_);
    for (const Entry& entry : entries_) {
      if (entry.logger != nullptr && entry.subsystem == subsystem && entry.offset == offset &&
          entry.level == level && SameOwner(entry.root, root)) {
        return entry.logger;
      }
    }
    return nullptr;
  }

  void Remember(std::string_view subsystem, const std::shared_ptr<logging::Logger>& root,
                int offset, logging::Level level, std::shared_ptr<logging::Logger> logger) {
    std::unique_lock<std::shared_mutex> lock(mu_);
    Entry* slot = &entries_[next_];
    for (Entry& entry : entries_) {
      if (entry.subsystem == subsystem) {
        slot = &entry;
        break;
      }
    }
    if (slot == &entries_[next_]) next_ = (next_ + 1) % kEntries;
    *slot = Entry{std::string(subsystem), root, offset, level, std::move(logger)};
  }

 private:
  static constexpr size_t kEntries = 8;
  struct Entry {
    std::string subsystem;
    // Held weakly: a root that is gone never matches, and while this is
    // held no other root can take its place.
    std::weak_ptr<logging::Logger> root;
    int offset = 0;
    logging::Level level = logging::Level::NoLevel;
    std::shared_ptr<logging::Logger> logger;
  };
  static bool SameOwner(const std::weak_ptr<logging::Logger>& held,
                        const std::shared_ptr<logging::Logger>& root) {
    return !held.expired() && !held.owner_before(root) && !root.owner_before(held);
  }

  std::shared_mutex mu_;
  Entry entries_[kEntries];  // under mu_
  size_t next_ = 0;
};

MadeSubsystems& TheMadeSubsystems() {
  static MadeSubsystems* const made = new MadeSubsystems();
  return *made;
}

}  // namespace

zestor::Context NewSubsystem(const zestor::Context& ctx, std::string_view subsystem,
                             const Options& options) {
  const std::shared_ptr<logging::Logger>* root = FindLogger(ctx, kSDKRootKey);
  if (root == nullptr || *root == nullptr) return ctx;

  LoggerOpts opts = ApplyLoggerOpts(options);

  std::shared_ptr<logging::Logger> logger;
  bool made = false;
  if (const auto* root_options = ctx.Value<logging::LoggerOptions>(kSDKRootOptionsKey)) {
    const int offset = opts.AdditionalLocationOffset != 1 ? opts.AdditionalLocationOffset
                                                          : root_options->AdditionalLocationOffset;
    logger = TheMadeSubsystems().Find(subsystem, *root, offset, opts.Level);
    if (logger == nullptr) {
      logging::LoggerOptions subsystem_options = *root_options;
      subsystem_options.Name = root_options->Name + "." + std::string(subsystem);
      subsystem_options.AdditionalLocationOffset = offset;
      logger = logging::NewLogger(subsystem_options);
      if (opts.Level != logging::Level::NoLevel) logger->SetLevel(opts.Level);
      TheMadeSubsystems().Remember(subsystem, *root, offset, opts.Level, logger);
    }
    made = true;
  } else {
    logger = (*root)->Named(subsystem);
    if (opts.AdditionalLocationOffset != 1) {
      (*root)->Warn(
          "Unable to create logging subsystem with AdditionalLocationOffset due to missing root "
          "logger options");
    }
  }

  RecordSubsystemLevel(subsystem, opts.Level);
  if (!made && opts.Level != logging::Level::NoLevel) logger->SetLevel(opts.Level);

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
