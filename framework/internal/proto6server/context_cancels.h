// ContextCancels: the cancel functions of the calls in flight, so that a stop
// can cancel them all. A call registers its cancel function when it starts
// and removes it when it ends, so the list holds only calls still running
// and does not grow with the number of calls served. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

#include "common/context.h"

namespace proto6server {

class ContextCancels {
 public:
  using Id = uint64_t;

  ContextCancels() = default;
  ContextCancels(const ContextCancels&) = delete;
  ContextCancels& operator=(const ContextCancels&) = delete;

  // Adds `cancel`; the id removes it again.
  Id Register(zestor::CancelFunc cancel);
  // Forgets the entry; nothing happens when a stop already cleared it.
  void Unregister(Id id);
  // Calls every registered cancel function in registration order, then
  // forgets them all. Holds the lock throughout, so no call registers while
  // a stop is in progress.
  void CancelAll();
  // The number of registered entries.
  size_t size() const;

 private:
  mutable std::mutex mutex_;
  // Ids grow with every registration, so map order is registration order.
  std::map<Id, zestor::CancelFunc> cancels_;
  Id next_id_ = 0;
};

}  // namespace proto6server
