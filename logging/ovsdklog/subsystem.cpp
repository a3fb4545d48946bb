/*
 * Creates named subsystem loggers under the SDK root logger, keeps them in the request's context
 * and writes records on them. Creation copies the root's options, reuses a remembered logger when
 * root, name, offset and level all match, records the level process-wide, and stores the logger
 * and its LoggerOpts under two keys. Writing goes the other way: the process-wide level is checked
 * first, and the context is searched only for records that pass. SubsystemMaker does the same
 * creation for one fixed subsystem, keeping what does not change between requests.
 */
#include "logging/ovsdklog/subsystem.h"

#include <any>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "logging/ovsdklog/context_keys.h"
#include "logging/ovsdklog/logger_opts_context.h"
#include "logging/ovsdklog/root_logger.h"
#include "logging/ovsdklog/subsystem_levels.h"
#include "logging/ovsdklog/write_record.h"

namespace ovsdklog {
namespace {

std::span<const logging::Arg> Span(logging::Args args) { return {args.begin(), args.size()}; }

// Whether `held` is still alive and shares ownership with `root`.
bool SameOwner(const std::weak_ptr<logging::Logger>& held,
               const std::shared_ptr<logging::Logger>& root) {
  // Ownership is compared, not the raw pointer, so a new logger at a reused address does not pass
  // for the old one. The expired() test also rules out slots that were never filled, whose empty
  // pointer would equal an empty root.
  return !held.expired() && !held.owner_before(root) && !root.owner_before(held);
}

// The subsystem loggers made last, one per subsystem name. Requests that
// share a root logger (made once for the process) get the same subsystem
// logger, which is then not made again for each of them. A logger depends
// only on the root's options, the name, the location offset and the level,
// and the root's options come with the root logger.
class MadeSubsystems {
 public:
  // The level is part of the match because SetLevel was applied to the remembered logger: one made
  // for warn must not be handed to a request that asks for trace.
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

  // Keeps at most one entry per name, so making a subsystem with another root, offset or level
  // replaces its earlier entry. Two threads that both missed in Find may both get here; the later
  // entry stays, and each caller goes on with its own logger.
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
    // Moves on whenever the slot at next_ was written, also when it was found by name, so the
    // entry just renewed is not the next to go. With 8 slots, names one to eight fill slots 0 to
    // 7, next_ wraps to 0, and a ninth name overwrites the first.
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

  std::shared_mutex mu_;
  Entry entries_[kEntries];  // under mu_
  size_t next_ = 0;
};

// Not destroyed at exit, so a late log call can still use it.
MadeSubsystems& TheMadeSubsystems() {
  static MadeSubsystems* const made = new MadeSubsystems();
  return *made;
}

// The location offset of a subsystem made with `opts` under a root made
// with `root_options`.
int SubsystemOffset(const LoggerOpts& opts, const logging::LoggerOptions& root_options) {
  // An offset of 1 counts as not given. With a root offset of 3, a subsystem offset of 1 yields 3
  // and one of 2 yields 2.
  return opts.AdditionalLocationOffset != 1 ? opts.AdditionalLocationOffset
                                            : root_options.AdditionalLocationOffset;
}

// The subsystem's logger under `root`, made from the root's options unless
// the same one was made last.
std::shared_ptr<logging::Logger> SubsystemLogger(std::string_view subsystem,
                                                 const std::shared_ptr<logging::Logger>& root,
                                                 const logging::LoggerOptions& root_options,
                                                 int offset, logging::Level level) {
  std::shared_ptr<logging::Logger> logger =
      TheMadeSubsystems().Find(subsystem, root, offset, level);
  if (logger != nullptr) return logger;
  logging::LoggerOptions subsystem_options = root_options;
  // A root named "sdk" and a subsystem "sub-a" give "sdk.sub-a".
  subsystem_options.Name = root_options.Name + "." + std::string(subsystem);
  subsystem_options.AdditionalLocationOffset = offset;
  logger = logging::NewLogger(subsystem_options);
  // With NoLevel the logger keeps the level copied from the root's options, so a root made at
  // error also limits its subsystem to error.
  if (level != logging::Level::NoLevel) logger->SetLevel(level);
  // Comes after SetLevel, because from here on other threads may pick the logger up and must find
  // it finished.
  TheMadeSubsystems().Remember(subsystem, root, offset, level, logger);
  return logger;
}

// Adds the SDK root's fields to `opts` when it asks for them. A
// configuration without fields of its own takes the root's field map,
// which shares its entries, instead of a copy of each field.
void AddRootFields(const zestor::Context& ctx, LoggerOpts& opts) {
  if (!opts.IncludeRootFields) return;
  const LoggerOpts* root_opts = FindLoggerOpts(ctx, kSDKRootLoggerOptsKey);
  if (root_opts == nullptr) return;
  if (opts.Fields.empty()) {
    opts.Fields = root_opts->Fields;
    return;
  }
  // The root's fields are set after the subsystem's own, so for a key present in both the root's
  // value is set last.
  root_opts->Fields.ForEach(
      [&opts](const std::string& key, const logging::Value& value) { opts.Fields.Set(key, value); });
}

}  // namespace

zestor::Context NewSubsystem(const zestor::Context& ctx, std::string_view subsystem,
                             const Options& options) {
  const std::shared_ptr<logging::Logger>* root = FindLogger(ctx, kSDKRootKey);
  // Returns before any level is recorded, so a call without a root does not make the subsystem
  // count as created.
  if (root == nullptr || *root == nullptr) return ctx;

  LoggerOpts opts = ApplyLoggerOpts(options);

  std::shared_ptr<logging::Logger> logger;
  if (const auto* root_options = ctx.Value<logging::LoggerOptions>(kSDKRootOptionsKey)) {
    logger = SubsystemLogger(subsystem, *root, *root_options, SubsystemOffset(opts, *root_options),
                             opts.Level);
    // NoLevel is recorded as well: its number is not negative, which is how SubsystemLog tells a
    // created subsystem from an unknown one.
    RecordSubsystemLevel(subsystem, opts.Level);
  } else {
    // Without the root's options no separate logger can be built, so the root supplies a named
    // child, and an offset other than 1 cannot be honoured, only warned about.
    logger = (*root)->Named(subsystem);
    if (opts.AdditionalLocationOffset != 1) {
      (*root)->Warn(
          "Unable to create logging subsystem with AdditionalLocationOffset due to missing root "
          "logger options");
    }
    RecordSubsystemLevel(subsystem, opts.Level);
    if (opts.Level != logging::Level::NoLevel) logger->SetLevel(opts.Level);
  }

  // The fields are taken at this moment; a root field set on a later context does not reach the
  // subsystem.
  AddRootFields(ctx, opts);
  return ctx.WithValues({{SubsystemLoggerOptsKey(subsystem), std::move(opts)},
                         {SubsystemKey(subsystem), std::move(logger)}});
}

// What one making yields, reused while root, offset and level stay the same. It is filled before
// it is published and then shared as const, so threads may read it without the lock.
struct SubsystemMaker::Made {
  // What the logger was made for.
  std::weak_ptr<logging::Logger> root;
  int offset = 0;
  logging::Level level = logging::Level::NoLevel;
  // The logger, put into every request's context as it is.
  zestor::ContextValues logger;
  // The configuration with the level, before the root's fields.
  LoggerOpts opts;
};

// Runs the options once, here, instead of for each request. Both keys are built from subsystem_,
// so that member has to be declared before them. The level recorder adds an entry to the
// process-wide record, but the subsystem does not count as created until Values or NewSubsystem
// records a level.
SubsystemMaker::SubsystemMaker(std::string subsystem, const Options& options,
                               std::string level_variable, const zestor::Environment& environment)
    : subsystem_(std::move(subsystem)),
      logger_key_(SubsystemKey(subsystem_)),
      opts_key_(SubsystemLoggerOptsKey(subsystem_)),
      opts_(ApplyLoggerOpts(options)),
      level_variable_(std::move(level_variable)),
      environment_(environment),
      level_recorder_(subsystem_) {}

SubsystemMaker::~SubsystemMaker() = default;

zestor::Context SubsystemMaker::Init(const zestor::Context& ctx) const {
  zestor::ContextValues shared;
  std::vector<std::pair<zestor::ContextKey, std::any>> values;
  if (Values(ctx, &shared, &values)) return ctx.WithValues(shared, std::move(values));

  const std::shared_ptr<logging::Logger>* root = FindLogger(ctx, kSDKRootKey);
  if (root == nullptr || *root == nullptr) return ctx;
  // Without the root's options the subsystem is a child of the root logger
  // itself, which is made with each request.
  const logging::Level level =
      logging::LevelFromString(environment_.Get(level_variable_).value_or(""));
  // The option ignores the LoggerOpts it is given and returns the prepared ones. It runs inside
  // this call, so capturing `this` is enough.
  return NewSubsystem(ctx, subsystem_, {[this, level](LoggerOpts) {
                        LoggerOpts opts = opts_;
                        opts.Level = level;
                        return opts;
                      }});
}

// Returns false, leaving both outputs untouched, when the root or its options are absent.
// Otherwise it assigns `shared` and appends to `values`, so a caller may collect several
// subsystems in one vector.
bool SubsystemMaker::Values(const zestor::Context& ctx, zestor::ContextValues* shared,
                            std::vector<std::pair<zestor::ContextKey, std::any>>* values) const {
  const std::shared_ptr<logging::Logger>* root = FindLogger(ctx, kSDKRootKey);
  if (root == nullptr || *root == nullptr) return false;
  const auto* root_options = ctx.Value<logging::LoggerOptions>(kSDKRootOptionsKey);
  if (root_options == nullptr) return false;
  // Read on each call, so a changed variable takes effect with the next request. The result
  // replaces a level set by the options, even when the variable is unset.
  const logging::Level level =
      logging::LevelFromString(environment_.Get(level_variable_).value_or(""));

  const int offset = SubsystemOffset(opts_, *root_options);
  std::shared_ptr<const Made> made;
  {
    // The lock covers only the pointer copy, and the logger is built outside it. Threads that find
    // the same stale value may each build a new one; the last stored stays.
    std::lock_guard<std::mutex> lock(mu_);
    made = made_;
  }
  if (made == nullptr || made->level != level || made->offset != offset ||
      !SameOwner(made->root, *root)) {
    auto fresh = std::make_shared<Made>();
    fresh->root = *root;
    fresh->offset = offset;
    fresh->level = level;
    fresh->logger = zestor::ContextValues(
        {{logger_key_, SubsystemLogger(subsystem_, *root, *root_options, offset, level)}});
    fresh->opts = opts_;
    fresh->opts.Level = level;
    made = fresh;
    std::lock_guard<std::mutex> lock(mu_);
    made_ = made;
  }
  // Recorded even when nothing was rebuilt, because the process-wide level may have been changed
  // in between by another creation under the same name.
  level_recorder_.Record(level);

  // A copy, since `made` is shared between requests while the root's fields belong to this one.
  LoggerOpts opts = made->opts;
  AddRootFields(ctx, opts);
  *shared = made->logger;
  values->emplace_back(opts_key_, std::move(opts));
  return true;
}

zestor::Context SubsystemSetField(const zestor::Context& ctx, std::string_view subsystem,
                                  std::string_view key, const logging::Value& value) {
  return WithLoggerOptsField(ctx, {SubsystemLoggerOptsKey(subsystem)}, key, value);
}

void SubsystemLog(const zestor::Context& ctx, std::string_view subsystem, logging::Level level,
                  std::string_view message, std::span<const logging::Arg> fields,
                  std::source_location location) {
  int32_t created = SubsystemLevelNumber(subsystem);
  // The number is that of the latest creation in the process, not of this context's logger. Info
  // on a subsystem created at warn stops here. Off needs its own test: on a subsystem created at
  // Off the two numbers are equal, so the comparison alone would let it through.
  if (created < 0 || level == logging::Level::Off || static_cast<int32_t>(level) < created) {
    return;
  }

  KeyBuffer keys;
  const std::shared_ptr<logging::Logger>* logger =
      FindLogger(ctx, keys.Subsystem(subsystem, /*logger_opts=*/false));
  if (logger == nullptr || *logger == nullptr) {
    const std::shared_ptr<logging::Logger>* root = FindLogger(ctx, kSDKRootKey);
    if (root == nullptr || *root == nullptr) return;
    // The subsystem was created elsewhere in the process but is absent from this context. The new
    // context is local, so the caller's stays as it was and its next record comes this way again.
    zestor::Context made = NewSubsystem(ctx, subsystem, {});
    made = SubsystemSetField(made, subsystem, "new_logger_warning", kNewLoggerWarning);
    const std::shared_ptr<logging::Logger>* made_logger = FindLogger(made, SubsystemKey(subsystem));
    // The logger needs no null test, since NewSubsystem stores one whenever there is a root, as
    // was checked above. Both pointers lead into `made`, which has to outlive this call.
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
