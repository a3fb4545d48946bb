// The records a descriptor sink holds for whichever thread writes them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "common/error.h"

namespace logging {

// Writes all of `bytes` to `fd` with write(2), retrying short writes and
// interrupted calls.
zestor::Error WriteAllToFd(int fd, std::string_view bytes);

// Whole records in the order they were handed over, kept in two buffers that
// trade places: one takes new records while the other is being written. Not
// locked itself: the sink guards it with its lock.
class RecordQueue {
 public:
  // Queued bytes past which a sink makes loggers wait for the writer: a host
  // that stops reading must not make the queue grow without bound. Several
  // times a pipe's capacity, so that writes still batch while the reader lags.
  static constexpr size_t kMaxBytes = 256 * 1024;

  bool empty() const { return queued_.empty(); }
  size_t size() const { return queued_.size(); }
  bool full() const { return queued_.size() >= kMaxBytes; }
  void Append(std::string_view record);
  // Writes everything queued to `fd` in one batch, with `lock` (the sink's,
  // held on entry and on return) released meanwhile; `room` is told once the
  // queue is empty again. Only the thread holding the sink's writer role may
  // call it. Write failures are ignored, as the logger ignores them.
  void WriteBatch(int fd, std::unique_lock<std::mutex>& lock, std::condition_variable& room);

 private:
  // Room both buffers are given at once and keep: they take the load without
  // ever growing or being given back, so queueing neither allocates nor leaves
  // freed blocks behind in the allocator. A record larger than the room still
  // fits; the buffer that grew for it gives the extra back once written.
  static constexpr size_t kBufferRoom = kMaxBytes + 64 * 1024;

  std::string queued_;
  std::string writing_;  // the batch being written
};

}  // namespace logging
