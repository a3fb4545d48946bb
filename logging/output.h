// Byte sinks that log records are written to. A record is handed to a sink in
// one Write call; the logger serialises calls with its lock, so a sink need
// not be thread-safe for a single logger tree.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "logging/level.h"
#include "logging/record_queue.h"

namespace logging {

class Output {
 public:
  virtual ~Output() = default;
  // Writes all of `bytes`. The logger ignores failures.
  virtual zestor::Error Write(std::string_view bytes) = 0;
  // Whether the sink can show colour; nullopt when it does not say.
  virtual std::optional<bool> SupportsColor() const { return std::nullopt; }
  // The file descriptor behind the sink, used to tell whether it is a
  // terminal; -1 when there is none.
  virtual int FileDescriptor() const { return -1; }
};

// A sink that wants to know the level of each record. When the output offers
// it, records go through LevelWrite instead of Write.
class LevelWriter {
 public:
  virtual ~LevelWriter() = default;
  virtual zestor::Error LevelWrite(Level level, std::string_view bytes) = 0;
};

// A sink with buffered data that can be pushed out.
class Flushable {
 public:
  virtual ~Flushable() = default;
  virtual zestor::Error Flush() = 0;
};

// A sink that many threads log to at once. Instead of waiting for each
// other's writes, a thread hands its record over with Claim: when another
// thread is writing, the record joins a queue that thread writes before it
// lets go; otherwise the caller becomes the writer and passes the record to
// WriteClaimed. Records keep the order of their Claim calls, each one stays
// whole within a single write call, and a writer leaves only when the queue is
// empty, so no record waits for a later one.
class SharedWriter {
 public:
  virtual ~SharedWriter() = default;
  // Queues `record` (copied) and returns false, or returns true when the
  // caller must write it with WriteClaimed.
  virtual bool Claim(std::string_view record) = 0;
  // Writes `record`, then every record queued meanwhile. Failures are
  // ignored, as the logger ignores them.
  virtual void WriteClaimed(std::string_view record) = 0;
};

// Writes straight to a file descriptor with write(2), retrying short writes
// and interrupted calls. Does not own the descriptor.
//
// Loggers with different locks may share one sink (every request makes its
// own root loggers on descriptor 2), and a pipe takes a write of more than
// PIPE_BUF bytes in pieces that can interleave with other writers: so one
// thread writes at a time, until all its bytes are out. Write returns once its
// bytes are written; records handed over through SharedWriter may be written by
// another thread, and records queued together go out in one write(2). Flush
// waits until every record handed over so far is written.
class FdOutput : public Output, public SharedWriter, public Flushable {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  zestor::Error Write(std::string_view bytes) override;
  int FileDescriptor() const override { return fd_; }
  bool Claim(std::string_view record) override;
  void WriteClaimed(std::string_view record) override;
  zestor::Error Flush() override;
  // Flush, waiting at most `limit`; false when records were still unwritten
  // then (a reader that stopped reading must not keep a process from ending).
  bool FlushWithin(std::chrono::milliseconds limit);

 private:
  // Writes the queue until it is empty, then gives up the writer's role.
  void DrainAndRelease();

  const int fd_;
  std::mutex mu_;
  std::condition_variable changed_;  // writing_ or queue_ changed
  bool writing_ = false;             // a thread holds the writer's role
  RecordQueue queue_;
};

// The standard error stream as it was at process start: descriptor 2, which
// redirecting the C and C++ standard streams never touches. One shared sink,
// a BatchingFdOutput: records reach the descriptor within about a millisecond,
// in batches; Write goes out at once. Queued records are written before the
// process ends through exit or Panic.
std::shared_ptr<Output> StderrAtStart();

// Before a process ends: waits, at most `limit`, until the records other
// threads handed to StderrAtStart() are written.
void FinishStderrAtStart(std::chrono::milliseconds limit);

// Writes to a C stream (fwrite then fflush). Does not own the stream.
class FileOutput : public Output, public Flushable {
 public:
  explicit FileOutput(std::FILE* file) : file_(file) {}
  zestor::Error Write(std::string_view bytes) override;
  zestor::Error Flush() override;
  int FileDescriptor() const override;

 private:
  std::FILE* file_;
};

// Writes to a C++ stream (write then flush). Does not own the stream.
class StreamOutput : public Output, public Flushable {
 public:
  explicit StreamOutput(std::ostream& stream) : stream_(&stream) {}
  zestor::Error Write(std::string_view bytes) override;
  zestor::Error Flush() override;

 private:
  std::ostream* stream_;
};

// Keeps everything written in memory; for tests. Thread-safe.
class MemoryOutput : public Output {
 public:
  zestor::Error Write(std::string_view bytes) override;
  // Everything written so far.
  std::string Contents() const;
  // Each Write call's bytes, in order.
  std::vector<std::string> Writes() const;
  void Clear();

 private:
  mutable std::mutex mu_;
  std::string contents_;
  std::vector<std::string> writes_;
};

}  // namespace logging
