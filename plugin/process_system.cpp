// The real operating system behind System.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <thread>
#include <vector>

#include "common/text.h"
#include "plugin/system.h"

namespace zestor::plugin {
namespace {

// The code is passed in because getgrnam_r returns its error instead of setting errno.
zestor::Error ErrnoError(std::string_view what, int error) {
  return zestor::Error::New(std::string(what) + ": " + std::strerror(error));
}

// An unbuffered stream buffer that writes straight to a descriptor it does
// not own, so text written through std::cout reaches the pipe in the order
// it was written, like text written through the C streams.
class FdStreamBuf final : public std::streambuf {
 public:
  explicit FdStreamBuf(int fd) : fd_(fd) {}

 protected:
  int_type overflow(int_type ch) override {
    // An end-of-file argument means there is no character to store. Nothing is ever buffered, so
    // this is reported as success.
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    char c = traits_type::to_char_type(ch);
    return WriteAll(&c, 1) ? ch : traits_type::eof();
  }
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    return WriteAll(data, static_cast<size_t>(size)) ? size : 0;
  }

 private:
  // Repeats because write may accept only part of the data: if 3 of 10 bytes are taken, the next
  // round offers the remaining 7. An interrupted call is simply tried again.
  bool WriteAll(const char* data, size_t size) {
    while (size > 0) {
      ssize_t n = ::write(fd_, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  int fd_;
};

// Points the C++ streams and the C stdout and stderr pointers at two files, which it owns and
// closes on Restore. Descriptors 1 and 2 are not touched, so code that writes to them directly is
// not redirected.
class ProcessStdioRedirect final : public StdioRedirect {
 public:
  ProcessStdioRedirect(std::FILE* out, std::FILE* err)
      : out_(out), err_(err), out_buf_(fileno(out)), err_buf_(fileno(err)) {
    // Text already buffered belongs to the old destination, so it is flushed before anything is
    // switched.
    std::fflush(stdout);
    std::fflush(stderr);
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    saved_stdout_ = stdout;
    saved_stderr_ = stderr;
    saved_cout_ = std::cout.rdbuf(&out_buf_);
    saved_cerr_ = std::cerr.rdbuf(&err_buf_);
    saved_clog_ = std::clog.rdbuf(&err_buf_);
    stdout = out_;
    stderr = err_;
  }
  ~ProcessStdioRedirect() override { Restore(); }

  void Restore() override {
    std::lock_guard<std::mutex> lock(mu_);
    // The destructor calls Restore as well; without this flag an explicit call followed by
    // destruction would close both files twice.
    if (restored_) return;
    restored_ = true;
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    // Every stream is switched back before the files are closed, so none of them is left pointing
    // at a closed file.
    std::cout.rdbuf(saved_cout_);
    std::cerr.rdbuf(saved_cerr_);
    std::clog.rdbuf(saved_clog_);
    stdout = saved_stdout_;
    stderr = saved_stderr_;
    std::fclose(out_);
    std::fclose(err_);
  }

 private:
  std::mutex mu_;
  bool restored_ = false;
  std::FILE* out_;
  std::FILE* err_;
  FdStreamBuf out_buf_;
  FdStreamBuf err_buf_;
  std::FILE* saved_stdout_ = nullptr;
  std::FILE* saved_stderr_ = nullptr;
  std::streambuf* saved_cout_ = nullptr;
  std::streambuf* saved_cerr_ = nullptr;
  std::streambuf* saved_clog_ = nullptr;
};

// The parent as it was when the process started: read while the program's
// static objects are made, before main, so that a host that dies during
// start-up is still the one compared against.
const int parent_pid_at_start = static_cast<int>(::getppid());

// The write end of the pipe that the interrupt handler signals through; -1
// when no watch is active. Written only by the handler (async-signal-safe).
std::atomic<int> interrupt_pipe_fd{-1};
std::mutex interrupt_mu;  // one watch at a time
// Set by IgnoreInterruptsUntilExit: a watch that ends leaves interrupts
// ignored instead of putting the earlier handling back.
std::atomic<bool> ignore_interrupts_until_exit{false};

void IgnoreInterrupts() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, nullptr);
}

// Only passes a byte on, since very little may be called inside a signal handler. errno is put
// back because the handler can run between a failed call and the interrupted code's look at its
// error.
extern "C" void OnInterruptSignal(int) {
  int saved = errno;
  int fd = interrupt_pipe_fd.load();
  if (fd >= 0) {
    char byte = 1;
    // The write end is non-blocking, so a full pipe drops the byte instead of stalling the
    // interrupted thread.
    [[maybe_unused]] ssize_t ignored = ::write(fd, &byte, 1);
  }
  errno = saved;
}

class ProcessInterruptWatch final : public InterruptWatch {
 public:
  static std::unique_ptr<InterruptWatch> Start(std::function<void()> on_interrupt, TaskWait also) {
    auto watch = std::unique_ptr<ProcessInterruptWatch>(new ProcessInterruptWatch());
    watch->also_ = std::move(also);
    if (!watch->Init(std::move(on_interrupt))) return nullptr;
    return watch;
  }
  ~ProcessInterruptWatch() override {
    if (installed_) {
      if (ignore_interrupts_until_exit.load()) {
        IgnoreInterrupts();
      } else {
        sigaction(SIGINT, &previous_, nullptr);
      }
      interrupt_pipe_fd.store(-1);
    }
    if (stop_[1] >= 0) {
      char byte = 0;
      [[maybe_unused]] ssize_t ignored = ::write(stop_[1], &byte, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : {signal_[0], signal_[1], stop_[0], stop_[1], also_.fd}) {
      if (fd >= 0) ::close(fd);
    }
    if (locked_) interrupt_mu.unlock();
  }

 private:
  ProcessInterruptWatch() = default;

  bool Init(std::function<void()> on_interrupt) {
    if (!interrupt_mu.try_lock()) return false;
    locked_ = true;
    if (::pipe2(signal_, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0) {
      return false;
    }
    // Published before the handler is installed, so the first signal already finds a pipe to write
    // to.
    interrupt_pipe_fd.store(signal_[1]);
    struct sigaction action {};
    action.sa_handler = OnInterruptSignal;
    sigemptyset(&action.sa_mask);
    // Lets many system calls in the rest of the process resume after the signal. poll is not among
    // them, which is why Loop handles EINTR.
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGINT, &action, &previous_) != 0) return false;
    installed_ = true;
    thread_ = std::thread([this, fn = std::move(on_interrupt)] { Loop(fn); });
    return true;
  }

  void Loop(const std::function<void()>& on_interrupt) {
    using Clock = std::chrono::steady_clock;
    bool waiting =
        also_.ready != nullptr && (also_.fd >= 0 || also_.interval > std::chrono::milliseconds(0));
    Clock::time_point next_tick = Clock::now() + also_.interval;
    for (;;) {
      // A descriptor of -1 is skipped by poll.
      pollfd fds[3] = {
          {signal_[0], POLLIN, 0}, {stop_[0], POLLIN, 0}, {waiting ? also_.fd : -1, POLLIN, 0}};
      int timeout_ms = -1;
      if (waiting && also_.fd < 0) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(next_tick - Clock::now()).count();
        timeout_ms = static_cast<int>(std::max<decltype(left)>(left, 0));
      }
      if (::poll(fds, 3, timeout_ms) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if (fds[0].revents != 0) {
        char bytes[64];
        ssize_t n = ::read(signal_[0], bytes, sizeof bytes);
        for (ssize_t i = 0; i < n; ++i) on_interrupt();
      }
      if (!waiting) continue;
      const bool due = also_.fd >= 0 ? fds[2].revents != 0 : Clock::now() >= next_tick;
      if (!due) continue;
      if (also_.ready()) {
        waiting = false;
      } else if (also_.fd < 0) {
        next_tick = Clock::now() + also_.interval;
      }
    }
  }

  bool locked_ = false;
  bool installed_ = false;
  int signal_[2] = {-1, -1};
  int stop_[2] = {-1, -1};
  TaskWait also_;
  struct sigaction previous_ {};
  std::thread thread_;
};

// The path the termination handler removes, and whether it is set. Written
// before the handler is installed and read only by it.
char termination_path[4096];
std::atomic<bool> termination_armed{false};
std::atomic<bool> termination_in_use{false};  // one guard at a time

// unlink and raise are among the functions POSIX allows in a handler, and the path lies in a
// static array, so nothing has to be allocated here.
extern "C" void OnTerminationSignal(int signal) {
  int saved = errno;
  if (termination_armed.load()) ::unlink(termination_path);
  errno = saved;
  // SA_RESETHAND has put the default action back: the signal, pending until
  // the handler returns, then ends the process as it would have.
  ::raise(signal);
}

class ProcessTerminationCleanup final : public TerminationCleanup {
 public:
  static std::unique_ptr<TerminationCleanup> Start(const std::string& path) {
    // The array also holds the terminating null, so the longest path accepted is 4095 bytes.
    if (path.empty() || path.size() >= sizeof termination_path) return nullptr;
    // exchange returns the old value, so of two simultaneous callers only one sees false and goes
    // on.
    if (termination_in_use.exchange(true)) return nullptr;
    auto cleanup = std::unique_ptr<ProcessTerminationCleanup>(new ProcessTerminationCleanup());
    // On failure the destructor clears termination_in_use, so a later Start can try again.
    if (!cleanup->Init(path)) return nullptr;
    return cleanup;
  }
  // Puts the earlier action back before disarming. The path itself is not removed here.
  ~ProcessTerminationCleanup() override {
    if (installed_) {
      sigaction(SIGTERM, &previous_, nullptr);
      termination_armed.store(false);
    }
    termination_in_use.store(false);
  }

 private:
  ProcessTerminationCleanup() = default;

  bool Init(const std::string& path) {
    struct sigaction current {};
    if (sigaction(SIGTERM, nullptr, &current) != 0) return false;
    // Only the default action ends the process; an ignored signal stays
    // ignored and someone else's handler stays theirs.
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return false;
    // The path is complete before the flag is set, and the flag is set before the handler is
    // installed, so the handler cannot meet a half-copied path.
    std::memcpy(termination_path, path.c_str(), path.size() + 1);
    termination_armed.store(true);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    if (sigaction(SIGTERM, &action, &previous_) != 0) {
      termination_armed.store(false);
      return false;
    }
    installed_ = true;
    return true;
  }

  bool installed_ = false;
  struct sigaction previous_ {};
};

class ProcessSystemImpl final : public System {
 public:
  const zestor::Environment& Env() const override { return zestor::ProcessEnvironment(); }
  std::shared_ptr<logging::Output> Stdout() override {
    static const std::shared_ptr<logging::Output> out = std::make_shared<logging::FdOutput>(1);
    return out;
  }
  std::shared_ptr<logging::Output> Stderr() override { return logging::StderrAtStart(); }
  std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }
  int Pid() override { return static_cast<int>(::getpid()); }
  int ParentPidAtStart() override { return parent_pid_at_start; }
  int ParentPid() override { return static_cast<int>(::getppid()); }
  zestor::Result<int> OpenProcessFd(int pid) override {
    // Through syscall(2): the C library's own wrapper came with glibc 2.36,
    // after the oldest one the release runs on.
    const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
    if (fd < 0) return ErrnoError("pidfd_open", errno);
    return static_cast<int>(fd);
  }
  uint32_t RandomUint32() override {
    uint32_t value = 0;
    auto* bytes = reinterpret_cast<char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
      ssize_t n = ::getrandom(bytes + got, sizeof value - got, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        Panic("getrandom failed");
      }
      got += static_cast<size_t>(n);
    }
    return value;
  }
  zestor::Result<PipeFds> Pipe() override {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return ErrnoError("pipe", errno);
    return PipeFds{fds[0], fds[1]};
  }
  zestor::Result<std::string> LookupGroupId(const std::string& name) override {
    long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    for (;;) {
      group entry{};
      group* found = nullptr;
      int rc = ::getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
      if (rc == ERANGE && buffer.size() < (1u << 24)) {
        buffer.resize(buffer.size() * 2);
        continue;
      }
      if (rc != 0) return ErrnoError("group lookup", rc);
      if (found == nullptr) return zestor::Error::New("group: unknown group " + name);
      return std::to_string(found->gr_gid);
    }
  }
  std::unique_ptr<StdioRedirect> RedirectStdio(int stdout_fd, int stderr_fd) override {
    std::FILE* out = ::fdopen(stdout_fd, "w");
    std::FILE* err = ::fdopen(stderr_fd, "w");
    if (out == nullptr || err == nullptr) {
      if (out != nullptr)
        std::fclose(out);
      else
        ::close(stdout_fd);
      if (err != nullptr)
        std::fclose(err);
      else
        ::close(stderr_fd);
      return nullptr;
    }
    // Unbuffered, so every write reaches the pipe at once.
    std::setvbuf(out, nullptr, _IONBF, 0);
    std::setvbuf(err, nullptr, _IONBF, 0);
    return std::make_unique<ProcessStdioRedirect>(out, err);
  }
  std::unique_ptr<InterruptWatch> WatchInterrupts(std::function<void()> on_interrupt,
                                                  TaskWait also) override {
    // A watch that fails to start closes `also.fd` on its way out.
    return ProcessInterruptWatch::Start(std::move(on_interrupt), std::move(also));
  }
  void IgnoreBrokenPipes() override { ::signal(SIGPIPE, SIG_IGN); }
  void IgnoreInterruptsUntilExit() override {
    ignore_interrupts_until_exit.store(true);
    // A watch that is active ignores them when it ends; until then its
    // handler swallows them.
    if (interrupt_pipe_fd.load() < 0) IgnoreInterrupts();
  }
  std::unique_ptr<TerminationCleanup> RemoveOnTermination(const std::string& path) override {
    return ProcessTerminationCleanup::Start(path);
  }
  void Exit(int status) override {
    std::fflush(nullptr);
    std::exit(status);
  }
};

}  // namespace

System& ProcessSystem() {
  // Never deleted, so the reference still works while static objects are destroyed at exit.
  static ProcessSystemImpl* const system = new ProcessSystemImpl();
  return *system;
}

}  // namespace zestor::plugin
