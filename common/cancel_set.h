// CancelSet: the cancel functions of the calls in flight, so that one stop
// can cancel them all. A call adds its cancel function when it starts and
// removes it when it ends, so the set holds only calls still running and
// does not grow with the number of calls served. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "common/context.h"

namespace zestor {

class CancelSet {
 public:
  // Names an entry for Remove; kNoEntry is never an entry.
  using Id = uint64_t;
  static constexpr Id kNoEntry = 0;

  CancelSet() = default;
  CancelSet(const CancelSet&) = delete;
  CancelSet& operator=(const CancelSet&) = delete;

  // Adds `cancel` and returns its id. On a closed set `cancel` is called at
  // once instead and kNoEntry returned.
  Id Add(CancelFunc cancel);
  // Forgets the entry; nothing happens when a stop already took it.
  void Remove(Id id);

  // Calls every entry in the order added, then forgets them all; the set
  // stays open. Holds the lock throughout, so no call is added while it
  // runs: a call either is cancelled by it or comes after it.
  void CancelAll();
  // Closes the set for good: every entry is called in the order added, and
  // every later Add cancels at once. The entries run after the lock is
  // released, so a cancellation that ends a call removing itself from this
  // set does not wait on it. Closing again does nothing.
  void Close();

  bool Closed() const;
  // The number of entries.
  size_t size() const;

 private:
  mutable std::mutex mu_;
  bool closed_ = false;
  Id next_id_ = 1;
  // Ids ascend along the vector. As many as calls in flight; the storage is
  // kept as calls come and go.
  std::vector<std::pair<Id, CancelFunc>> entries_;
};

}  // namespace zestor
