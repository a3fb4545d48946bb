#include "protocol/ovprotov6/ov6server/stop_queue.h"

#include <algorithm>
#include <utility>

namespace ov6server {

uint64_t StopQueue::Watch(std::function<void()> on_close) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!closed_) {
      uint64_t id = next_id_++;
      watchers_.emplace_back(id, std::move(on_close));
      return id;
    }
  }
  on_close();
  return 0;
}

void StopQueue::Unwatch(uint64_t id) {
  std::function<void()> dropped;
  std::lock_guard<std::mutex> lock(mu_);
  // Ids ascend along the vector.
  auto it = std::lower_bound(watchers_.begin(), watchers_.end(), id,
                             [](const auto& watcher, uint64_t key) { return watcher.first < key; });
  if (it == watchers_.end() || it->first != id) return;
  // Destroyed after the lock is released: the callback may hold the last
  // reference to state whose destruction touches this queue.
  dropped = std::move(it->second);
  watchers_.erase(it);
}

void StopQueue::Close() {
  std::vector<std::pair<uint64_t, std::function<void()>>> watchers;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (closed_) return;
    closed_ = true;
    watchers.swap(watchers_);
  }
  for (auto& [id, on_close] : watchers) on_close();
}

bool StopQueue::Closed() const {
  std::lock_guard<std::mutex> lock(mu_);
  return closed_;
}

StopWatch& StopWatch::operator=(StopWatch&& other) noexcept {
  if (this != &other) {
    Drop();
    queue_ = std::move(other.queue_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void StopWatch::Drop() {
  if (id_ == 0) return;
  if (std::shared_ptr<StopQueue> queue = queue_.lock()) queue->Unwatch(id_);
  id_ = 0;
  queue_.reset();
}

StopWatch StopChannel::Watch(zestor::CancelFunc cancel) {
  std::lock_guard<std::mutex> lock(mu_);
  const uint64_t id = current_->Watch([cancel = std::move(cancel)] { cancel(); });
  return StopWatch(current_, id);
}

void StopChannel::Stop() {
  std::shared_ptr<StopQueue> closing;
  {
    std::lock_guard<std::mutex> lock(mu_);
    closing = std::exchange(current_, std::make_shared<StopQueue>());
  }
  // Closed outside the lock, so cancellation callbacks may start new calls. A
  // call that took this queue before the swap is still cancelled: watching a
  // closed queue cancels at once.
  closing->Close();
}

}  // namespace ov6server
