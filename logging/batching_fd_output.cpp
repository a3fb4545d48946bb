#include "logging/batching_fd_output.h"

#include <system_error>

namespace logging {

BatchingFdOutput::~BatchingFdOutput() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  work_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BatchingFdOutput::TakeWriterRole(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !writing_; });
  writing_ = true;
}

zestor::Error BatchingFdOutput::Write(std::string_view bytes) {
  std::unique_lock<std::mutex> lock(mu_);
  TakeWriterRole(lock);
  // Records queued before these bytes go out before them.
  queue_.WriteBatch(fd_, lock, changed_);
  lock.unlock();
  const zestor::Error error = WriteAllToFd(fd_, bytes);
  lock.lock();
  writing_ = false;
  changed_.notify_all();
  return error;
}

bool BatchingFdOutput::Claim(std::string_view record) {
  std::unique_lock<std::mutex> lock(mu_);
  changed_.wait(lock, [this] { return !queue_.full(); });
  if (!thread_.joinable() && !stopping_) {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // No thread to be had: the caller writes the record itself.
      return true;
    }
  }
  if (!thread_.joinable()) return true;
  const bool first = queue_.empty();
  queue_.Append(record);
  // An idle writer waits for the first record; otherwise it comes by itself
  // once its delay has passed, unless the batch is full already.
  if ((first && idle_) || queue_.size() >= kWriteAtOnceBytes) work_.notify_one();
  return false;
}

void BatchingFdOutput::WriteClaimed(std::string_view record) { (void)Write(record); }

void BatchingFdOutput::Run() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    idle_ = true;
    work_.wait(lock, [this] { return !queue_.empty() || stopping_; });
    idle_ = false;
    if (queue_.empty()) return;
    // While records keep coming, the writer wakes once per delay by itself,
    // so that loggers need not wake it; one quiet delay makes it idle again.
    for (;;) {
      work_.wait_for(lock, delay_, [this] {
        return stopping_ || flushers_ > 0 || queue_.size() >= kWriteAtOnceBytes;
      });
      if (queue_.empty()) break;
      WriteQueued(lock);
    }
  }
}

void BatchingFdOutput::WriteQueued(std::unique_lock<std::mutex>& lock) {
  TakeWriterRole(lock);
  // Nothing is left when a plain Write took the queue meanwhile.
  queue_.WriteBatch(fd_, lock, changed_);
  writing_ = false;
  changed_.notify_all();
}

zestor::Error BatchingFdOutput::Flush() {
  std::unique_lock<std::mutex> lock(mu_);
  ++flushers_;
  work_.notify_one();
  changed_.wait(lock, [this] { return Drained(); });
  --flushers_;
  return {};
}

bool BatchingFdOutput::FlushWithin(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mu_);
  ++flushers_;
  work_.notify_one();
  const bool drained = changed_.wait_for(lock, limit, [this] { return Drained(); });
  --flushers_;
  return drained;
}

}  // namespace logging
