/*
 * Carries signals through a pipe from the handler, where locking a mutex is not allowed, to a
 * thread that may do so. OnSignal writes the signal number as one byte; Run reads it, records it
 * and cancels the watched context. The byte 0 is no signal number, so the destructor uses it to
 * stop the thread.
 */
#include "tools/zestor-call/interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "common/error.h"

namespace zestor::call {
namespace {

int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnSignal(int signal) {
  // write may change errno, and the handler can interrupt code that is about to read it.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  (void)!write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

Interruption::Interruption() {
  if (pipe2(g_pipe, O_CLOEXEC) != 0) zestor::Panic("zestor-call: cannot create the signal pipe");
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : kSignals) sigaction(s, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  watcher_ = std::thread([this] { Run(); });
}

Interruption::~Interruption() {
  // The default actions return first, so that a later signal does not write to a closed pipe.
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaction(s, &action, nullptr);
  const unsigned char stop = 0;
  (void)!write(g_pipe[1], &stop, 1);
  watcher_.join();
  close(g_pipe[0]);
  close(g_pipe[1]);
}

void Interruption::Run() {
  while (true) {
    unsigned char byte = 0;
    const ssize_t n = read(g_pipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == 0) return;
    int expected = 0;
    // Succeeds only while signal_ is 0: a second signal cancels again but does not replace the
    // first.
    signal_.compare_exchange_strong(expected, byte);
    std::lock_guard<std::mutex> lock(mu_);
    if (context_ != nullptr) context_->TryCancel();
  }
}

void Interruption::Watch(grpc::ClientContext* context) {
  std::lock_guard<std::mutex> lock(mu_);
  context_ = context;
  // Run stores signal_ before it takes mu_, so a signal recorded earlier is seen here, and a later
  // one finds context_ set.
  if (interrupted()) context_->TryCancel();
}

void Interruption::Unwatch() {
  std::lock_guard<std::mutex> lock(mu_);
  context_ = nullptr;
}

}  // namespace zestor::call
