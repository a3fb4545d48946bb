// The protocol server's stop signal. Each generation of it, a stop queue, is
// a CancelSet that a stop closes, once; the server then puts a fresh one in
// its place, so each call is ended by the first stop after it started and by
// no other.
#pragma once

#include <memory>
#include <mutex>

#include "common/cancel_set.h"

namespace ov6server {

// The guarded current queue: a call takes it when it starts, a stop closes
// it and puts a fresh one in its place. Both hold the same lock, so a call
// takes either the queue that a stop closes or the one that replaces it; a
// call that took a queue a stop is closing is cancelled by it all the same,
// since a closed queue cancels what is added to it at once.
class StopChannel {
 public:
  StopChannel() : current_(std::make_shared<zestor::CancelSet>()) {}

  // The current queue, for a starting call to add its cancel function to.
  std::shared_ptr<zestor::CancelSet> Current();

  // Closes the current queue (cancelling every call in it) and replaces it.
  void Stop();

 private:
  std::mutex mu_;
  std::shared_ptr<zestor::CancelSet> current_;
};

}  // namespace ov6server
