/*
 * Collects record bytes under the sink's lock and writes them out with the lock released, by
 * swapping the two buffers first so that appends can go on during a slow write.
 */
#include "logging/record_queue.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace logging {

zestor::Error WriteAllToFd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return zestor::Error::New(std::string("write: ") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

void RecordQueue::Append(std::string_view record) {
  if (queued_.capacity() < kBufferRoom) queued_.reserve(kBufferRoom);
  queued_.append(record);
}

void RecordQueue::WriteBatch(int fd, std::unique_lock<std::mutex>& lock,
                             std::condition_variable& room) {
  if (queued_.empty()) return;
  // The previous batch left writing_ empty, so this swap also empties queued_ before the waiters
  // are woken.
  writing_.swap(queued_);
  room.notify_all();
  lock.unlock();
  (void)WriteAllToFd(fd, writing_);
  writing_.clear();
  if (writing_.capacity() > kBufferRoom) std::string().swap(writing_);
  lock.lock();
}

}  // namespace logging
