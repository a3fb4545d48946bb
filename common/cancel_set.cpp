/*
 * Keeps the cancel functions in a vector sorted by id, guarded by one mutex.
 */
#include "common/cancel_set.h"

#include <algorithm>

namespace zestor {

CancelSet::Id CancelSet::Add(CancelFunc cancel) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!closed_) {
      const Id id = next_id_++;
      entries_.emplace_back(id, std::move(cancel));
      return id;
    }
  }
  cancel();
  return kNoEntry;
}

void CancelSet::Remove(Id id) {
  // Declared before the lock, so it is destroyed after the unlock.
  CancelFunc removed;
  std::lock_guard<std::mutex> lock(mu_);
  // With ids 1 and 3 left, a search for 2 lands on 3 and removes nothing.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const auto& entry, Id key) { return entry.first < key; });
  if (it == entries_.end() || it->first != id) return;
  // Released after the lock: it may hold the last reference to a context
  // whose end reaches this set again.
  removed = std::move(it->second);
  entries_.erase(it);
}

void CancelSet::CancelAll() {
  std::lock_guard<std::mutex> lock(mu_);
  // mu_ is not recursive, so a cancel function run here must not call back into this set.
  for (const auto& [id, cancel] : entries_) cancel();
  entries_.clear();
}

void CancelSet::Close() {
  std::vector<std::pair<Id, CancelFunc>> entries;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (closed_) return;
    closed_ = true;
    // Emptied under the lock, so a Remove made by a cancellation finds nothing.
    entries.swap(entries_);
  }
  for (const auto& [id, cancel] : entries) cancel();
}

bool CancelSet::Closed() const {
  std::lock_guard<std::mutex> lock(mu_);
  return closed_;
}

size_t CancelSet::size() const {
  std::lock_guard<std::mutex> lock(mu_);
  return entries_.size();
}

}  // namespace zestor
