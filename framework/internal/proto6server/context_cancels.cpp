/*
 * Keeps cancel functions in a map by id, with each method taking the same mutex.
 */
#include "framework/internal/proto6server/context_cancels.h"

#include <utility>

namespace proto6server {

ContextCancels::Id ContextCancels::Register(zestor::CancelFunc cancel) {
  std::lock_guard lock(mutex_);
  const Id id = next_id_++;
  cancels_.emplace(id, std::move(cancel));
  return id;
}

void ContextCancels::Unregister(Id id) {
  std::lock_guard lock(mutex_);
  cancels_.erase(id);
}

void ContextCancels::CancelAll() {
  // The mutex is not recursive, so a cancel function must not call back into this object.
  std::lock_guard lock(mutex_);
  for (const auto& [id, cancel] : cancels_) cancel();
  cancels_.clear();
}

size_t ContextCancels::size() const {
  std::lock_guard lock(mutex_);
  return cancels_.size();
}

}  // namespace proto6server
