#include "protocol/ovprotov6/ov6server/signal_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "common/error.h"

namespace ov6server {
namespace {

// The pipe's write end while a watch is active, else -1. The handler only
// writes one byte to it (async-signal-safe); a full pipe drops the byte,
// which loses nothing because one byte already wakes the task.
std::atomic<int> watch_fd{-1};

constexpr char kSignalByte = 's';
constexpr char kStopByte = 'q';

extern "C" void OnWatchedSignal(int) {
  const int saved_errno = errno;
  const int fd = watch_fd.load();
  if (fd >= 0) {
    const char byte = kSignalByte;
    [[maybe_unused]] ssize_t ignored = ::write(fd, &byte, 1);
  }
  errno = saved_errno;
}

}  // namespace

zestor::Result<std::unique_ptr<SignalWatch>> SignalWatch::Start(const std::vector<int>& signals,
                                                                std::function<void()> on_signal) {
  std::unique_ptr<SignalWatch> watch(new SignalWatch());
  watch->on_signal_ = std::move(on_signal);
  if (::pipe2(watch->pipe_, O_CLOEXEC) != 0) {
    return zestor::Error::New(std::string("signal pipe: ") + std::strerror(errno));
  }
  ::fcntl(watch->pipe_[1], F_SETFL, O_NONBLOCK);
  int expected = -1;
  if (!watch_fd.compare_exchange_strong(expected, watch->pipe_[1])) {
    return zestor::Error::New("a signal watch is already active");
  }
  watch->task_ = std::thread([w = watch.get()] { w->Run(); });
  for (int signal : signals) {
    struct sigaction action {};
    action.sa_handler = OnWatchedSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction previous {};
    if (::sigaction(signal, &action, &previous) != 0) {
      // The destructor puts back what was installed so far.
      return zestor::Error::New("cannot watch signal " + std::to_string(signal));
    }
    watch->previous_.emplace_back(signal, previous);
  }
  return watch;
}

SignalWatch::~SignalWatch() {
  for (auto it = previous_.rbegin(); it != previous_.rend(); ++it) {
    ::sigaction(it->first, &it->second, nullptr);
  }
  if (task_.joinable()) {
    const char byte = kStopByte;
    // The stop byte must arrive even when signal bytes filled the pipe.
    ::fcntl(pipe_[1], F_SETFL, 0);
    [[maybe_unused]] ssize_t ignored = ::write(pipe_[1], &byte, 1);
    task_.join();
  }
  int mine = pipe_[1];
  watch_fd.compare_exchange_strong(mine, -1);
  for (int fd : pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

void SignalWatch::Run() {
  while (true) {
    char byte = 0;
    const ssize_t n = ::read(pipe_[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == kStopByte) return;
    if (on_signal_) on_signal_();
  }
}

}  // namespace ov6server
