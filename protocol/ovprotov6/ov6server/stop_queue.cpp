#include "protocol/ovprotov6/ov6server/stop_queue.h"

#include <utility>

namespace ov6server {

std::shared_ptr<zestor::CancelSet> StopChannel::Current() {
  std::lock_guard<std::mutex> lock(mu_);
  return current_;
}

void StopChannel::Stop() {
  std::shared_ptr<zestor::CancelSet> closing;
  {
    std::lock_guard<std::mutex> lock(mu_);
    closing = std::exchange(current_, std::make_shared<zestor::CancelSet>());
  }
  // Closed outside the lock, so cancellation callbacks may start new calls.
  closing->Close();
}

}  // namespace ov6server
