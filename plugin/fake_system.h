// FakeSystem: a System for tests. The environment, the standard output and
// error sinks, the clock, the process ids, group lookups, the standard-handle
// redirection, interrupts, the interrupt task's other wait and exits are all
// in memory; pipes are real, and a pipe's reading end stands for a pidfd.
// Header-only test support.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plugin/system.h"

namespace zestor::plugin {

class FakeSystem final : public System {
 public:
  zestor::MapEnvironment env;
  std::shared_ptr<logging::MemoryOutput> stdout_sink = std::make_shared<logging::MemoryOutput>();
  std::shared_ptr<logging::MemoryOutput> stderr_sink = std::make_shared<logging::MemoryOutput>();
  std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
  std::map<std::string, std::string> groups;
  bool fail_pipes = false;
  // The parent at start and now; a test "ends" the parent by changing
  // parent_pid, as the kernel does when it hands the process to another.
  int parent_pid_at_start = 4000;
  std::atomic<int> parent_pid{4000};
  // When set, OpenProcessFd fails with this text.
  std::optional<std::string> process_fd_error;

  ~FakeSystem() override {
    for (int fd : process_fd_writers_) ::close(fd);
  }

  const zestor::Environment& Env() const override { return env; }
  std::shared_ptr<logging::Output> Stdout() override { return stdout_sink; }
  std::shared_ptr<logging::Output> Stderr() override { return stderr_sink; }
  std::chrono::system_clock::time_point Now() override { return now; }
  int Pid() override { return 4242; }
  int ParentPidAtStart() override { return parent_pid_at_start; }
  int ParentPid() override { return parent_pid.load(); }
  zestor::Result<int> OpenProcessFd(int pid) override {
    std::lock_guard<std::mutex> lock(mu_);
    process_fd_pids.push_back(pid);
    if (process_fd_error) return zestor::Error::New(*process_fd_error);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return zestor::Error::New("pipe failed");
    process_fd_writers_.push_back(fds[1]);
    process_fds.push_back(fds[0]);
    return fds[0];
  }
  uint32_t RandomUint32() override { return next_random_++; }
  zestor::Result<PipeFds> Pipe() override {
    if (fail_pipes) return zestor::Error::New("pipe: too many open files");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return zestor::Error::New("pipe failed");
    return PipeFds{fds[0], fds[1]};
  }
  zestor::Result<std::string> LookupGroupId(const std::string& name) override {
    auto it = groups.find(name);
    if (it == groups.end()) return zestor::Error::New("group: unknown group " + name);
    return it->second;
  }

  // What the redirected handles write to; -1 while not redirected.
  class Redirect final : public StdioRedirect {
   public:
    // The descriptors are stored in the owner, not here, so one redirect must be restored before
    // the next is made.
    Redirect(FakeSystem& owner, int out, int err) : owner_(owner) {
      std::lock_guard<std::mutex> lock(owner_.mu_);
      owner_.out_fd_ = out;
      owner_.err_fd_ = err;
    }
    ~Redirect() override { Restore(); }
    // Closes both descriptors and resets them to -1, so the destructor running after an explicit
    // call closes nothing twice.
    void Restore() override {
      std::lock_guard<std::mutex> lock(owner_.mu_);
      if (owner_.out_fd_ >= 0) ::close(owner_.out_fd_);
      if (owner_.err_fd_ >= 0) ::close(owner_.err_fd_);
      owner_.out_fd_ = owner_.err_fd_ = -1;
    }

   private:
    FakeSystem& owner_;
  };
  std::unique_ptr<StdioRedirect> RedirectStdio(int stdout_fd, int stderr_fd) override {
    ++redirects;
    // mu_ must not be held here, since Redirect's constructor locks it and the mutex is not
    // recursive.
    return std::make_unique<Redirect>(*this, stdout_fd, stderr_fd);
  }
  // Writes as the program would through its standard output or error handle;
  // false when they are not redirected.
  bool WriteStdout(const std::string& text) { return WriteTo(true, text); }
  bool WriteStderr(const std::string& text) { return WriteTo(false, text); }

  class Watch final : public InterruptWatch {
   public:
    explicit Watch(FakeSystem& owner) : owner_(owner) {}
    ~Watch() override {
      std::lock_guard<std::mutex> lock(owner_.mu_);
      owner_.on_interrupt_ = nullptr;
      owner_.ready_ = nullptr;
      if (owner_.wait_fd_ >= 0) ::close(owner_.wait_fd_);
      owner_.wait_fd_ = -1;
    }

   private:
    FakeSystem& owner_;
  };
  std::unique_ptr<InterruptWatch> WatchInterrupts(std::function<void()> on_interrupt,
                                                  TaskWait also) override {
    std::lock_guard<std::mutex> lock(mu_);
    on_interrupt_ = std::move(on_interrupt);
    wait_fd_ = also.fd;
    ready_ = std::move(also.ready);
    task_waits.push_back({also.fd, also.interval, ready_ != nullptr});
    return std::make_unique<Watch>(*this);
  }
  // What each WatchInterrupts call was asked to wait for besides interrupts.
  struct TaskWaitSeen {
    int fd = -1;
    std::chrono::milliseconds interval{0};
    bool has_ready = false;
  };
  // Acts as the interrupt task when the wait's descriptor turned readable
  // or its interval passed: calls `ready` unless the wait ended. Nullopt
  // when nothing is waited for, else what `ready` returned.
  std::optional<bool> WakeTaskWait() {
    std::function<bool()> ready;
    {
      std::lock_guard<std::mutex> lock(mu_);
      ready = ready_;
    }
    if (!ready) return std::nullopt;
    const bool done = ready();
    if (done) {
      std::lock_guard<std::mutex> lock(mu_);
      ready_ = nullptr;
    }
    return done;
  }
  // Delivers one interrupt; false when nobody watches.
  bool Interrupt() {
    std::function<void()> fn;
    {
      std::lock_guard<std::mutex> lock(mu_);
      fn = on_interrupt_;
    }
    if (!fn) return false;
    fn();
    return true;
  }

  // Unlike a real exit this returns to the caller; the last status wins, and no value means Exit
  // was not called.
  void Exit(int status) override { exit_status = status; }

  void IgnoreBrokenPipes() override { broken_pipes_ignored = true; }

  std::atomic<int> redirects{0};
  std::optional<int> exit_status;
  std::atomic<bool> broken_pipes_ignored{false};
  // The pids OpenProcessFd was asked for and the descriptors it gave; read
  // them once serving has ended.
  std::vector<int> process_fd_pids;
  std::vector<int> process_fds;
  std::vector<TaskWaitSeen> task_waits;

 private:
  bool WriteTo(bool out, const std::string& text) {
    // Held for the whole write so that Restore cannot close the descriptor midway. Text larger
    // than the pipe's capacity needs a reader draining it at the same time.
    std::lock_guard<std::mutex> lock(mu_);
    int fd = out ? out_fd_ : err_fd_;
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
      // A write may be partial: if 6 of 10 bytes go out, the next round sends 4 from offset 6.
      ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  std::mutex mu_;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::function<void()> on_interrupt_;
  std::function<bool()> ready_;
  int wait_fd_ = -1;
  std::vector<int> process_fd_writers_;
  uint32_t next_random_ = 1000;
};

}  // namespace zestor::plugin
