// The protocol server's stop signal. Each generation of it is a CancelSet
// that a stop closes, once; the server then puts a fresh one in its place,
// so each call watches the generation that was current when it started.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "common/cancel_set.h"
#include "common/context.h"

namespace ov6server {

// A call's watch on the stop queue that was current when it started: the
// queue's close calls the call's cancel function. Destroying the watch (the
// call is over) removes the call from the queue, so the queue keeps no
// reference to calls that have ended. Movable, not copyable.
class StopWatch {
 public:
  StopWatch() = default;
  StopWatch(std::weak_ptr<zestor::CancelSet> queue, zestor::CancelSet::Id id)
      : queue_(std::move(queue)), id_(id) {}
  StopWatch(StopWatch&& other) noexcept
      : queue_(std::move(other.queue_)),
        id_(std::exchange(other.id_, zestor::CancelSet::kNoEntry)) {}
  StopWatch& operator=(StopWatch&& other) noexcept;
  ~StopWatch() { Drop(); }

  // Drops the watch now; nothing happens when it has run or was dropped.
  void Drop();

 private:
  std::weak_ptr<zestor::CancelSet> queue_;
  zestor::CancelSet::Id id_ = zestor::CancelSet::kNoEntry;
};

// The guarded current queue: Watch while a call starts, Stop to close the
// current queue and put a fresh one in its place. Both hold the same lock,
// so a call sees either the queue that a stop closes or the one that
// replaces it.
class StopChannel {
 public:
  StopChannel() : current_(std::make_shared<zestor::CancelSet>()) {}

  // Calls `cancel` when the current queue closes (at once when a stop is
  // closing it right now) unless the returned watch is dropped first.
  [[nodiscard]] StopWatch Watch(zestor::CancelFunc cancel);

  // Closes the current queue (cancelling every call watching it) and
  // replaces it.
  void Stop();

 private:
  std::mutex mu_;
  std::shared_ptr<zestor::CancelSet> current_;
};

}  // namespace ov6server
