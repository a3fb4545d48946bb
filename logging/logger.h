// The structured logger: leveled records made of a message and key/value
// fields, written as JSON objects or as human-readable lines.
//
//   auto log = logging::NewLogger({.Name = "sdk", .JSONFormat = true});
//   log->Info("Received request", {"ov_rpc", rpc, "attempt", 2});
//
// A logging call takes its fields as a flat list of alternating keys and
// values (an initializer list or a span of Arg) followed by the caller's
// source location, which defaults to the call site. A record below the
// effective level costs one level read and nothing else.
#pragma once

#include <initializer_list>
#include <memory>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "logging/level.h"
#include "logging/logger_options.h"
#include "logging/output.h"
#include "logging/value.h"

namespace logging {

class StandardLog;
class StandardLogWriter;

using Args = std::initializer_list<Arg>;
using Loc = std::source_location;

class Logger {
 public:
  virtual ~Logger() = default;

  // Writes a record at `level` with `message` and the key/value `args`.
  // `location` is the position shown as the caller when locations are on.
  // Every logging operation below ends here; a wrapping logger overrides it.
  virtual void LogRecord(Level level, std::string_view message, std::span<const Arg> args,
                         const std::source_location& location) = 0;

  void Log(Level level, std::string_view message, Args args = {}, Loc loc = Loc::current()) {
    LogRecord(level, message, Span(args), loc);
  }
  void Log(Level level, std::string_view message, std::span<const Arg> args,
           Loc loc = Loc::current()) {
    LogRecord(level, message, args, loc);
  }
  void Trace(std::string_view message, Args args = {}, Loc loc = Loc::current()) {
    LogRecord(Level::Trace, message, Span(args), loc);
  }
  void Trace(std::string_view message, std::span<const Arg> args, Loc loc = Loc::current()) {
    LogRecord(Level::Trace, message, args, loc);
  }
  void Debug(std::string_view message, Args args = {}, Loc loc = Loc::current()) {
    LogRecord(Level::Debug, message, Span(args), loc);
  }
  void Debug(std::string_view message, std::span<const Arg> args, Loc loc = Loc::current()) {
    LogRecord(Level::Debug, message, args, loc);
  }
  void Info(std::string_view message, Args args = {}, Loc loc = Loc::current()) {
    LogRecord(Level::Info, message, Span(args), loc);
  }
  void Info(std::string_view message, std::span<const Arg> args, Loc loc = Loc::current()) {
    LogRecord(Level::Info, message, args, loc);
  }
  void Warn(std::string_view message, Args args = {}, Loc loc = Loc::current()) {
    LogRecord(Level::Warn, message, Span(args), loc);
  }
  void Warn(std::string_view message, std::span<const Arg> args, Loc loc = Loc::current()) {
    LogRecord(Level::Warn, message, args, loc);
  }
  void Error(std::string_view message, Args args = {}, Loc loc = Loc::current()) {
    LogRecord(Level::Error, message, Span(args), loc);
  }
  void Error(std::string_view message, std::span<const Arg> args, Loc loc = Loc::current()) {
    LogRecord(Level::Error, message, args, loc);
  }

  // The effective level (with SyncParentLevel, the most recently set level
  // among this logger and its ancestors).
  virtual Level GetLevel() const = 0;
  // With SyncParentLevel this logger stops following its ancestors' earlier
  // settings; otherwise the level is stored in the (possibly shared) cell.
  virtual void SetLevel(Level level) = 0;

  bool IsTrace() const { return GetLevel() == Level::Trace; }
  bool IsDebug() const { return GetLevel() <= Level::Debug; }
  bool IsInfo() const { return GetLevel() <= Level::Info; }
  bool IsWarn() const { return GetLevel() <= Level::Warn; }
  bool IsError() const { return GetLevel() <= Level::Error; }

  // The implied fields added by With, as a flat key, value, key, value list.
  virtual std::vector<Value> ImpliedArgs() const = 0;
  virtual const std::string& Name() const = 0;

  // Sub-loggers share this logger's lock and output, and its level unless
  // IndependentLevels (own copy) or SyncParentLevel (follows ancestors); each
  // passes through the SubloggerHook.
  //
  // A sub-logger that adds `args` (key/value pairs, copied) to every record:
  // keys kept once (the newest value wins) and sorted, an odd last value
  // kept under "EXTRA_VALUE_AT_END".
  virtual std::shared_ptr<Logger> With(std::span<const Arg> args) const = 0;
  std::shared_ptr<Logger> With(Args args) const { return With(Span(args)); }
  // A sub-logger named "<this name>.<name>", or `name` when this one has none.
  virtual std::shared_ptr<Logger> Named(std::string_view name) const = 0;
  // A sub-logger named `name`.
  virtual std::shared_ptr<Logger> ResetNamed(std::string_view name) const = 0;

  // A plain-text logger whose lines become records of this logger.
  virtual std::shared_ptr<StandardLog> StandardLogger(
      const StandardLoggerOptions& options) const = 0;
  // A writer whose written chunks become records of this logger.
  virtual std::shared_ptr<StandardLogWriter> StandardWriter(
      const StandardLoggerOptions& options) const = 0;

 protected:
  static std::span<const Arg> Span(Args args) { return {args.begin(), args.size()}; }
};

// Replacing the output of a logger made by NewLogger (which offers this
// interface; reach it with dynamic_cast).
class OutputResettable {
 public:
  virtual ~OutputResettable() = default;
  // Uses Output, Color, ColorHeaderOnly and ColorHeaderAndFields of `options`.
  // Error "given output is nil" when Output is null.
  virtual zestor::Error ResetOutput(const LoggerOptions& options) = 0;
  // The same after flushing `flushable`. Errors "given output is nil",
  // "flushable is nil"; a flush failure is returned and nothing changes. The
  // flush runs under the logger's lock, so it must not log through this tree.
  virtual zestor::Error ResetOutputWithFlush(const LoggerOptions& options,
                                             Flushable* flushable) = 0;
};

// Makes a logger from `options`. Records are written under the logger's lock
// and handed to the output in one Write; a sink must not log through the
// logger that writes to it.
std::shared_ptr<Logger> NewLogger(const LoggerOptions& options = {});

// The standard adapter: each written chunk becomes one record (trailing
// blanks, tabs and line feeds trimmed), its level inferred from a "[LEVEL]"
// prefix or forced, as the StandardLoggerOptions say.
class StandardLogWriter : public Output {
 public:
  StandardLogWriter(std::shared_ptr<Logger> logger, StandardLoggerOptions options)
      : logger_(std::move(logger)), options_(options) {}
  zestor::Error Write(std::string_view bytes) override { return Write(bytes, Loc::current()); }
  // `location` is the caller shown for the record.
  zestor::Error Write(std::string_view bytes, const std::source_location& location);

 private:
  std::shared_ptr<Logger> logger_;
  StandardLoggerOptions options_;
};

// A plain-text logger with no prefix and no flags that writes through a
// StandardLogWriter: one Print is one record.
class StandardLog {
 public:
  explicit StandardLog(std::shared_ptr<StandardLogWriter> writer) : writer_(std::move(writer)) {}
  // Writes `text`, adding a line end when it has none.
  void Print(std::string_view text, Loc loc = Loc::current());
  const std::shared_ptr<StandardLogWriter>& Writer() const { return writer_; }

 private:
  std::shared_ptr<StandardLogWriter> writer_;
};

}  // namespace logging
