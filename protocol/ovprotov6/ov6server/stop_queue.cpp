#include "protocol/ovprotov6/ov6server/stop_queue.h"

#include <utility>

namespace ov6server {

StopWatch& StopWatch::operator=(StopWatch&& other) noexcept {
  if (this != &other) {
    Drop();
    queue_ = std::move(other.queue_);
    id_ = std::exchange(other.id_, zestor::CancelSet::kNoEntry);
  }
  return *this;
}

void StopWatch::Drop() {
  if (id_ == zestor::CancelSet::kNoEntry) return;
  if (std::shared_ptr<zestor::CancelSet> queue = queue_.lock()) queue->Remove(id_);
  id_ = zestor::CancelSet::kNoEntry;
  queue_.reset();
}

StopWatch StopChannel::Watch(zestor::CancelFunc cancel) {
  std::lock_guard<std::mutex> lock(mu_);
  const zestor::CancelSet::Id id = current_->Add(std::move(cancel));
  return StopWatch(current_, id);
}

void StopChannel::Stop() {
  std::shared_ptr<zestor::CancelSet> closing;
  {
    std::lock_guard<std::mutex> lock(mu_);
    closing = std::exchange(current_, std::make_shared<zestor::CancelSet>());
  }
  // Closed outside the lock, so cancellation callbacks may start new calls. A
  // call that took this queue before the swap is still cancelled: adding to a
  // closed set cancels at once.
  closing->Close();
}

}  // namespace ov6server
