// StopQueue: one generation of the protocol server's stop signal. It is open
// until closed, once; closing it runs every registered watcher. The server
// replaces a closed queue with a fresh one, so each call watches the queue
// that was current when it started.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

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
  std::map<uint64_t, std::function<void()>> watchers_;
};

// The guarded current queue: Current while a call derives its context, Stop
// to close the current queue and put a fresh one in its place. Both hold the
// same lock, so a call sees either the queue that a stop closes or the one
// that replaces it.
class StopChannel {
 public:
  StopChannel() : current_(std::make_shared<StopQueue>()) {}

  // A child of `parent` that ends when the current queue closes, or with
  // `parent`. The watch is dropped once the child ends, so the queue keeps
  // no reference to calls that are over. The caller must call the cancel
  // function when its work ends.
  std::pair<zestor::Context, zestor::CancelFunc> StoppableContext(const zestor::Context& parent);

  // Closes the current queue (cancelling every context made from it) and
  // replaces it.
  void Stop();

 private:
  std::mutex mu_;
  std::shared_ptr<StopQueue> current_;
};

}  // namespace ov6server
