// StopQueue: one generation of the protocol server's stop signal. It is open
// until closed, once; closing it runs every registered watcher. The server
// replaces a closed queue with a fresh one, so each call watches the queue
// that was current when it started.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "common/context.h"

namespace ov6server {

class StopQueue {
 public:
  // Runs `on_close` when the queue closes (right away when it already has);
  // returns an id for Unwatch.
  uint64_t Watch(std::function<void()> on_close);
  // Forgets a watcher that has not run yet.
  void Unwatch(uint64_t id);
  // Closes the queue and runs every watcher, outside the lock, in the order
  // they were registered. Closing again does nothing.
  void Close();
  bool Closed() const;

 private:
  mutable std::mutex mu_;
  bool closed_ = false;
  uint64_t next_id_ = 1;
  // In registration order (ids ascend); as many as calls in flight, and the
  // storage is kept as calls come and go.
  std::vector<std::pair<uint64_t, std::function<void()>>> watchers_;
};

// A call's watch on the stop queue that was current when it started: the
// queue's close calls the call's cancel function. Destroying the watch (the
// call is over) drops the watcher, so the queue keeps no reference to calls
// that have ended. Movable, not copyable.
class StopWatch {
 public:
  StopWatch() = default;
  StopWatch(std::weak_ptr<StopQueue> queue, uint64_t id) : queue_(std::move(queue)), id_(id) {}
  StopWatch(StopWatch&& other) noexcept
      : queue_(std::move(other.queue_)), id_(std::exchange(other.id_, 0)) {}
  StopWatch& operator=(StopWatch&& other) noexcept;
  ~StopWatch() { Drop(); }

  // Drops the watcher now; nothing happens when it has run or was dropped.
  void Drop();

 private:
  std::weak_ptr<StopQueue> queue_;
  uint64_t id_ = 0;
};

// The guarded current queue: Watch while a call starts, Stop to close the
// current queue and put a fresh one in its place. Both hold the same lock,
// so a call sees either the queue that a stop closes or the one that
// replaces it.
class StopChannel {
 public:
  StopChannel() : current_(std::make_shared<StopQueue>()) {}

  // Calls `cancel` when the current queue closes (at once when a stop is
  // closing it right now) unless the returned watch is dropped first.
  [[nodiscard]] StopWatch Watch(zestor::CancelFunc cancel);

  // Closes the current queue (cancelling every call watching it) and
  // replaces it.
  void Stop();

 private:
  std::mutex mu_;
  std::shared_ptr<StopQueue> current_;
};

}  // namespace ov6server
