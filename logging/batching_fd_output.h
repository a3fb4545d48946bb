// A descriptor sink that writes from a thread of its own, in batches.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "common/error.h"
#include "logging/output.h"
#include "logging/record_queue.h"

namespace logging {

// Records handed over through SharedWriter::Claim are queued and written by
// the sink's own thread: a record waits at most `delay`, then everything
// queued goes out in one write(2). A burst of records, such as the several
// trace records of one request, thus costs the reader of the descriptor one
// wake-up instead of one per record, and the logging thread a system call only
// when it wakes an idle writer. Each record stays whole and records keep the
// order of their Claim calls.
//
// Write (for bytes that must be out before the caller goes on, such as a line
// another process waits for) writes what is queued first, then its bytes, and
// returns once they are written. Flush and FlushWithin have the queue written
// at once and wait for it. The queue is bounded: past RecordQueue::kMaxBytes, Claim
// waits for the writer. The thread starts with the first record; the
// destructor writes what is still queued. A child process made by fork has no
// such thread: it must not log through its parent's sink before it execs.
// Does not own the descriptor.
class BatchingFdOutput : public Output, public SharedWriter, public Flushable {
 public:
  BatchingFdOutput(int fd, std::chrono::microseconds delay) : fd_(fd), delay_(delay) {}
  ~BatchingFdOutput() override;
  BatchingFdOutput(const BatchingFdOutput&) = delete;
  BatchingFdOutput& operator=(const BatchingFdOutput&) = delete;

  zestor::Error Write(std::string_view bytes) override;
  int FileDescriptor() const override { return fd_; }
  // Always queues the record: returns false.
  bool Claim(std::string_view record) override;
  void WriteClaimed(std::string_view record) override;
  zestor::Error Flush() override;
  // Flush, waiting at most `limit`; false when records were still unwritten
  // then (a reader that stopped reading must not keep a process from ending).
  bool FlushWithin(std::chrono::milliseconds limit);

 private:
  // Queued bytes past which the writer stops waiting for more: a pipe holds
  // about this much, so a larger batch gains nothing.
  static constexpr size_t kWriteAtOnceBytes = 64 * 1024;

  void Run();
  // Writes the queue as one batch, as the writer.
  void WriteQueued(std::unique_lock<std::mutex>& lock);
  bool Drained() const { return queue_.empty() && !writing_; }
  // Takes the writer's role for the calling thread, waiting for the sink's
  // own thread to finish a batch in progress.
  void TakeWriterRole(std::unique_lock<std::mutex>& lock);

  const int fd_;
  const std::chrono::microseconds delay_;
  std::mutex mu_;
  std::condition_variable work_;     // for the writer thread: records queued, a flush, stop
  std::condition_variable changed_;  // writing_ or queue_ changed
  bool writing_ = false;             // a thread is writing
  int flushers_ = 0;                 // threads in Flush: write without waiting
  bool stopping_ = false;
  bool idle_ = false;                // the writer thread waits for a first record
  RecordQueue queue_;
  std::thread thread_;               // started with the first queued record
};

}  // namespace logging
