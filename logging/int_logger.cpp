#include "logging/int_logger.h"

#include <unistd.h>

#include <algorithm>

#include "logging/record.h"
#include "logging/render.h"

namespace logging {
namespace {

constexpr std::string_view kExtraValueKey = "EXTRA_VALUE_AT_END";
// A buffer that grew past this for one large record is given back afterwards.
constexpr size_t kKeptBufferCapacity = 64 * 1024;

// Whether the colour option, checked against the output, leaves colour on.
bool ColorEnabled(ColorOption option, const Output& output) {
  switch (option) {
    case ColorOption::ForceColor:
      return true;
    case ColorOption::AutoColor: {
      // Off when the output says it cannot show colour, or when it has a
      // descriptor that is not a terminal; an output that says neither keeps it.
      if (output.SupportsColor() == std::optional<bool>(false)) return false;
      const int fd = output.FileDescriptor();
      return fd < 0 || ::isatty(fd) == 1;
    }
    default:
      return false;
  }
}

// The default layouts, parsed once: every request builds several loggers,
// and parsing a layout costs more than formatting a record's time.
const std::shared_ptr<const TimeLayout>& DefaultTimeLayout(bool json) {
  static const auto* const json_layout =
      new std::shared_ptr<const TimeLayout>(std::make_shared<const TimeLayout>(TimeLayout::kJSON));
  static const auto* const line_layout =
      new std::shared_ptr<const TimeLayout>(std::make_shared<const TimeLayout>(TimeLayout::kLine));
  return json ? *json_layout : *line_layout;
}

std::string KeyText(const Arg& key) {
  return key.IsText() ? std::string(key.AsText()) : ToText(key);
}

}  // namespace

IntLogger::IntLogger(Private, const LoggerOptions& o)
    : json_(o.JSONFormat),
      json_escape_enabled_(!o.JSONEscapeDisabled),
      caller_offset_(o.IncludeLocation ? o.AdditionalLocationOffset + 3 : 0),
      name_(o.Name),
      time_layout_(!o.TimeFormat.empty() ? std::make_shared<const TimeLayout>(o.TimeFormat)
                                         : DefaultTimeLayout(o.JSONFormat)),
      time_fn_(o.TimeFn),
      disable_time_(o.DisableTime),
      mutex_(o.Mutex ? o.Mutex : std::make_shared<std::mutex>()),
      cell_holder_(
          std::make_shared<LevelCell>(o.Level == Level::NoLevel ? kDefaultLevel : o.Level)),
      cell_(cell_holder_.get()),
      owns_cell_(true),
      // Only loggers that follow their parents' levels use the epoch.
      epoch_(o.SyncParentLevel ? std::make_shared<LevelEpoch>() : nullptr),
      exclude_(o.Exclude),
      independent_levels_(o.IndependentLevels),
      sync_parent_level_(o.SyncParentLevel),
      sublogger_hook_(o.SubloggerHook),
      color_header_only_(o.ColorHeaderOnly),
      color_header_and_fields_(o.ColorHeaderAndFields) {
  LoggerOptions output = o;
  if (!output.Output) output.Output = StderrAtStart();
  SetOutput(output);
}

// Copies everything; the caller holds `from`'s lock, so the writer and
// colours are read consistently.
IntLogger::IntLogger(Private, const IntLogger& from)
    : json_(from.json_),
      json_escape_enabled_(from.json_escape_enabled_),
      caller_offset_(from.caller_offset_),
      name_(from.name_),
      time_layout_(from.time_layout_),
      time_fn_(from.time_fn_),
      disable_time_(from.disable_time_),
      mutex_(from.mutex_),
      writer_(from.writer_),
      cell_holder_(from.cell_holder_),
      cell_(from.cell_.load()),
      owns_cell_(false),
      set_epoch_(from.set_epoch_.load()),
      own_epoch_(from.own_epoch_.load()),
      epoch_(from.epoch_),
      parent_(from.parent_),
      header_color_(from.header_color_),
      field_color_(from.field_color_),
      implied_(from.implied_),
      exclude_(from.exclude_),
      independent_levels_(from.independent_levels_),
      sync_parent_level_(from.sync_parent_level_),
      sublogger_hook_(from.sublogger_hook_),
      color_header_only_(from.color_header_only_),
      color_header_and_fields_(from.color_header_and_fields_) {}

std::shared_ptr<Logger> NewLogger(const LoggerOptions& options) {
  return std::make_shared<IntLogger>(IntLogger::Private{}, options);
}

void IntLogger::SetOutput(const LoggerOptions& o) {
  const bool color = ColorEnabled(o.Color, *o.Output);
  auto writer = std::make_shared<Writer>();
  writer->output = o.Output;
  writer->level_writer = dynamic_cast<LevelWriter*>(o.Output.get());
  writer->shared_writer = dynamic_cast<SharedWriter*>(o.Output.get());
  header_color_ = false;
  field_color_ = false;
  if (o.ColorHeaderOnly) {
    header_color_ = color;
  } else if (o.ColorHeaderAndFields) {
    header_color_ = color;
    field_color_ = color;
  } else {
    writer->color = color;
  }
  writer_ = std::move(writer);
}

// ---- Levels -----------------------------------------------------------------

Level IntLogger::SyncedLevel() const {
  const uint64_t current = epoch_->counter.load(std::memory_order_acquire);
  if (current == own_epoch_.load(std::memory_order_acquire)) {
    return static_cast<Level>(
        cell_.load(std::memory_order_acquire)->value.load(std::memory_order_relaxed));
  }
  // Some logger of the tree changed its level since this one last looked:
  // adopt the cell of the most recently set among this logger and its
  // ancestors.
  std::lock_guard<std::mutex> lock(epoch_->mu);
  const IntLogger* best = this;
  for (const IntLogger* l = parent_.get(); l != nullptr; l = l->parent_.get()) {
    if (l->set_epoch_.load() > best->set_epoch_.load()) best = l;
  }
  cell_.store(best->cell_.load());
  own_epoch_.store(epoch_->counter.load());
  return static_cast<Level>(cell_.load()->value.load(std::memory_order_relaxed));
}

void IntLogger::SetLevel(Level level) {
  if (!sync_parent_level_) {
    cell_.load(std::memory_order_relaxed)
        ->value.store(static_cast<int32_t>(level), std::memory_order_relaxed);
    return;
  }
  // A cell of its own, so that the ancestors it shared one with keep theirs.
  // One cell per logger is enough: any later change by an ancestor or by this
  // logger moves the epoch, and every reader then looks again.
  std::lock_guard<std::mutex> lock(epoch_->mu);
  if (!owns_cell_) {
    cell_holder_ = std::make_shared<LevelCell>(level);
    owns_cell_ = true;
  }
  cell_holder_->value.store(static_cast<int32_t>(level));
  cell_.store(cell_holder_.get());
  const uint64_t epoch = epoch_->counter.fetch_add(1) + 1;
  set_epoch_.store(epoch);
  own_epoch_.store(epoch);
}

// ---- Writing ------------------------------------------------------------------

void IntLogger::LogRecord(Level level, std::string_view message, std::span<const Arg> args,
                          const std::source_location& location) {
  if (level < GetLevel() || level == Level::Off) return;
  Write(level, message, args, location);
}

void IntLogger::Write(Level level, std::string_view message, std::span<const Arg> args,
                      const std::source_location& location) {
  Record record;
  record.level = level;
  record.message = message;
  if (!disable_time_) {
    record.has_time = true;
    record.time = time_fn_ ? time_fn_() : Time::Now();
  }
  record.location = caller_offset_ > 0 ? &location : nullptr;
  record.name = name_;

  // The lock is held only to read the writer and colours and, later, for
  // the write itself: records are formatted outside it, so that threads
  // logging at once do not queue behind each other's formatting.
  std::shared_ptr<Writer> writer;
  bool header_color = false;
  bool field_color = false;
  {
    std::lock_guard<std::mutex> lock(*mutex_);
    if (exclude_ && exclude_(level, message, args)) return;
    writer = writer_;
    header_color = header_color_;
    field_color = field_color_;
  }

  FieldRefs fields;
  for (const Field& f : implied_) fields.push_back({Arg(std::string_view(f.key)), ViewOf(f.value)});
  size_t pairs = args.size() / 2 * 2;
  for (size_t i = 0; i < pairs; i += 2) fields.push_back({args[i], args[i + 1]});
  if (args.size() % 2 == 1) {
    const Arg& last = args.back();
    if (last.IsStacktrace()) {
      record.has_stacktrace = true;
      record.stacktrace =
          last.kind() == ValueKind::kValue ? std::string_view(last.value().text()) : last.text();
    } else {
      fields.push_back({Arg(kExtraValueKey), last});
    }
  }
  record.fields = &fields;

  // Each thread keeps the storage for the texts that a JSON record builds on
  // the way, which saves 6.2 k of 170 k instructions per CallFunction (their
  // allocations); the record itself goes into a plain local buffer.
  thread_local std::string scratch;
  std::string out;
  auto format = [&](const Writer& w, bool header, bool field) {
    out.clear();
    const char* color = w.color ? LevelColorCode(level) : nullptr;
    if (color != nullptr) {
      out += "\x1b[";
      out += color;
      out += 'm';
    }
    if (json_) {
      const zestor::HtmlEscaping html =
          json_escape_enabled_ ? zestor::HtmlEscaping::kEscape : zestor::HtmlEscaping::kKeep;
      FormatJSON(out, record, *time_layout_, html, scratch);
    } else {
      FormatLine(out, record, LineStyle{time_layout_.get(), header, field});
    }
    if (color != nullptr) out += "\x1b[0m";
  };
  format(*writer, header_color, field_color);

  bool claimed = false;
  {
    std::lock_guard<std::mutex> lock(*mutex_);
    // The output was changed while the record was formatted: it goes to the
    // new one, formatted for it, as if it had been written after the change.
    if (writer_ != writer || header_color_ != header_color || field_color_ != field_color) {
      writer = writer_;
      format(*writer, header_color_, field_color_);
    }
    // Write failures are ignored: there is nowhere left to report them. A
    // shared sink takes the record in its order under the lock; the write
    // itself, when it falls to this thread, happens after the lock is let go.
    if (writer->level_writer != nullptr) {
      (void)writer->level_writer->LevelWrite(level, out);
    } else if (writer->shared_writer != nullptr) {
      claimed = writer->shared_writer->Claim(out);
    } else {
      (void)writer->output->Write(out);
    }
  }
  if (claimed) writer->shared_writer->WriteClaimed(out);
  if (scratch.capacity() > kKeptBufferCapacity) std::string().swap(scratch);
}

// ---- Sub-loggers ----------------------------------------------------------------

std::shared_ptr<IntLogger> IntLogger::Copy() const {
  std::shared_ptr<IntLogger> copy;
  {
    std::lock_guard<std::mutex> lock(*mutex_);
    // With SyncParentLevel, a first SetLevel replaces cell_holder_ under the
    // tree's level lock; hold it as well so the copy never reads the holder
    // while it changes. Always this logger's lock first, then the level lock.
    // Only such loggers have an epoch.
    std::unique_lock<std::mutex> level_lock;
    if (sync_parent_level_) level_lock = std::unique_lock<std::mutex>(epoch_->mu);
    copy = std::make_shared<IntLogger>(Private{}, *this);
  }
  if (independent_levels_) {
    copy->cell_holder_ = std::make_shared<LevelCell>(GetLevel());
    copy->cell_.store(copy->cell_holder_.get());
    copy->owns_cell_ = true;
  } else if (sync_parent_level_) {
    copy->parent_ = shared_from_this();
    // Start from the level this logger shows now.
    GetLevel();
    copy->cell_.store(cell_.load());
    copy->set_epoch_.store(set_epoch_.load());
    copy->own_epoch_.store(own_epoch_.load());
  }
  return copy;
}

std::shared_ptr<Logger> IntLogger::Hooked(std::shared_ptr<IntLogger> logger) const {
  if (sublogger_hook_) return sublogger_hook_(std::move(logger));
  return logger;
}

std::shared_ptr<Logger> IntLogger::With(std::span<const Arg> args) const {
  std::shared_ptr<IntLogger> copy = Copy();
  // Old fields then new pairs; sorting keeps equal keys in that order, so the
  // last of each run is the newest value.
  std::vector<Field> all = implied_;
  const size_t pairs = args.size() / 2 * 2;
  for (size_t i = 0; i < pairs; i += 2) {
    all.push_back(Field{KeyText(args[i]), Value::FromArg(args[i + 1])});
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const Field& a, const Field& b) { return a.key < b.key; });
  std::vector<Field> fields;
  fields.reserve(all.size() + 1);
  for (size_t i = 0; i < all.size(); ++i) {
    if (i + 1 < all.size() && all[i + 1].key == all[i].key) continue;
    fields.push_back(std::move(all[i]));
  }
  if (args.size() % 2 == 1) {
    fields.push_back(Field{std::string(kExtraValueKey), Value::FromArg(args.back())});
  }
  copy->implied_ = std::move(fields);
  return Hooked(std::move(copy));
}

std::shared_ptr<Logger> IntLogger::Named(std::string_view name) const {
  std::shared_ptr<IntLogger> copy = Copy();
  if (name_.empty()) {
    copy->name_ = std::string(name);
  } else {
    copy->name_ = name_ + "." + std::string(name);
  }
  return Hooked(std::move(copy));
}

std::shared_ptr<Logger> IntLogger::ResetNamed(std::string_view name) const {
  std::shared_ptr<IntLogger> copy = Copy();
  copy->name_ = std::string(name);
  return Hooked(std::move(copy));
}

std::vector<Value> IntLogger::ImpliedArgs() const {
  std::vector<Value> flat;
  flat.reserve(implied_.size() * 2);
  for (const Field& f : implied_) {
    flat.emplace_back(f.key);
    flat.push_back(f.value);
  }
  return flat;
}

// ---- Standard adapter and output changes ----------------------------------------

std::shared_ptr<StandardLogWriter> IntLogger::StandardWriter(
    const StandardLoggerOptions& options) const {
  std::shared_ptr<IntLogger> copy = Copy();
  if (copy->caller_offset_ > 0) copy->caller_offset_ += 4;
  return std::make_shared<StandardLogWriter>(std::move(copy), options);
}

std::shared_ptr<StandardLog> IntLogger::StandardLogger(const StandardLoggerOptions& options) const {
  return std::make_shared<StandardLog>(StandardWriter(options));
}

zestor::Error IntLogger::ResetOutput(const LoggerOptions& options) {
  if (!options.Output) return zestor::Error::New("given output is nil");
  std::lock_guard<std::mutex> lock(*mutex_);
  ResetOutputLocked(options);
  return {};
}

zestor::Error IntLogger::ResetOutputWithFlush(const LoggerOptions& options, Flushable* flushable) {
  if (flushable == nullptr) return zestor::Error::New("flushable is nil");
  if (!options.Output) return zestor::Error::New("given output is nil");
  // Flush and switch under one hold of the lock: a record written between the
  // two would otherwise land in the old output after its last flush.
  std::lock_guard<std::mutex> lock(*mutex_);
  if (zestor::Error err = flushable->Flush()) return err;
  ResetOutputLocked(options);
  return {};
}

void IntLogger::ResetOutputLocked(const LoggerOptions& options) {
  color_header_only_ = options.ColorHeaderOnly;
  color_header_and_fields_ = options.ColorHeaderAndFields;
  SetOutput(options);
}

}  // namespace logging
