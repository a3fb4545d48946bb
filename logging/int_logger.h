// The logger that NewLogger makes. Internal; use the Logger interface.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "logging/logger.h"
#include "logging/time_layout.h"

namespace logging {

// One level, read and written atomically; shared by loggers that share a level.
struct LevelCell {
  explicit LevelCell(Level level) : value(static_cast<int32_t>(level)) {}
  std::atomic<int32_t> value;
};

// The epoch counter of a logger tree with SyncParentLevel, and the lock that
// orders level changes against adoption of an ancestor's level.
struct LevelEpoch {
  std::atomic<uint64_t> counter{0};
  std::mutex mu;
};

// Where records go: the sink, its level-aware view and the colour choice.
// Never changed once made; a new output gets a new Writer.
struct Writer {
  std::shared_ptr<Output> output;
  LevelWriter* level_writer = nullptr;
  SharedWriter* shared_writer = nullptr;  // when the sink offers it
  bool color = false;  // wrap the whole record in the level's colour
};

class IntLogger final : public Logger,
                        public OutputResettable,
                        public std::enable_shared_from_this<IntLogger> {
 public:
  struct Private {};  // makes the constructor usable only by this class
  IntLogger(Private, const LoggerOptions& options);
  IntLogger(Private, const IntLogger& from);

  void LogRecord(Level level, std::string_view message, std::span<const Arg> args,
                 const std::source_location& location) override;
  // Without SyncParentLevel: one read of the level cell, inlined into the
  // check that drops a record.
  Level GetLevel() const override {
    if (!sync_parent_level_) {
      return static_cast<Level>(
          cell_.load(std::memory_order_relaxed)->value.load(std::memory_order_relaxed));
    }
    return SyncedLevel();
  }
  void SetLevel(Level level) override;
  std::vector<Value> ImpliedArgs() const override;
  const std::string& Name() const override { return name_; }
  std::shared_ptr<Logger> With(std::span<const Arg> args) const override;
  std::shared_ptr<Logger> Named(std::string_view name) const override;
  std::shared_ptr<Logger> ResetNamed(std::string_view name) const override;
  std::shared_ptr<StandardLog> StandardLogger(const StandardLoggerOptions& options) const override;
  std::shared_ptr<StandardLogWriter> StandardWriter(
      const StandardLoggerOptions& options) const override;

  zestor::Error ResetOutput(const LoggerOptions& options) override;
  zestor::Error ResetOutputWithFlush(const LoggerOptions& options, Flushable* flushable) override;

  // 0 when records carry no location; otherwise the configured offset + 3
  // (+ 4 more for the standard adapter).
  int caller_offset() const { return caller_offset_; }

 private:
  // A sub-logger copy with the level rule applied; the hook is applied by the
  // callers that make sub-loggers.
  std::shared_ptr<IntLogger> Copy() const;
  // GetLevel with SyncParentLevel: follows the most recently set ancestor.
  Level SyncedLevel() const;
  // Formats and writes a record that passed the level check. Kept out of
  // LogRecord so that a dropped record does not pay for its stack frame.
  [[gnu::noinline]] void Write(Level level, std::string_view message, std::span<const Arg> args,
                               const std::source_location& location);
  std::shared_ptr<Logger> Hooked(std::shared_ptr<IntLogger> logger) const;
  // Sets the colour fields and the writer from `options` (under the lock, or
  // before the logger is shared).
  void SetOutput(const LoggerOptions& options);
  // ResetOutput's work; the caller holds the lock.
  void ResetOutputLocked(const LoggerOptions& options);

  bool json_;
  bool json_escape_enabled_;
  int caller_offset_;
  std::string name_;
  std::shared_ptr<const TimeLayout> time_layout_;
  TimeFn time_fn_;
  bool disable_time_;
  std::shared_ptr<std::mutex> mutex_;
  std::shared_ptr<Writer> writer_;  // replaced under *mutex_

  // Level state. `cell_` is the cell read by GetLevel: this logger's own, a
  // shared one, or (with SyncParentLevel) an ancestor's that was adopted.
  // `cell_holder_` keeps a shared or own cell alive; ancestors keep theirs.
  std::shared_ptr<LevelCell> cell_holder_;
  mutable std::atomic<LevelCell*> cell_;
  bool owns_cell_ = false;
  std::atomic<uint64_t> set_epoch_{0};
  mutable std::atomic<uint64_t> own_epoch_{0};
  std::shared_ptr<LevelEpoch> epoch_;
  std::shared_ptr<const IntLogger> parent_;

  bool header_color_ = false;  // under *mutex_
  bool field_color_ = false;   // under *mutex_
  std::vector<Field> implied_;
  ExcludeFn exclude_;
  bool independent_levels_;
  bool sync_parent_level_;
  SubloggerHookFn sublogger_hook_;
  // Kept so that ResetOutput can reuse the colour flags.
  bool color_header_only_;
  bool color_header_and_fields_;
};

}  // namespace logging
