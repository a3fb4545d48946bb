// System: the operating-system services that serving uses, behind one small
// interface so the handshake, the listener and the standard-stream plumbing
// can be tested in-process without touching the real process state.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/environment.h"
#include "common/error.h"
#include "common/result.h"
#include "logging/output.h"

namespace zestor::plugin {

// Both ends of an operating-system pipe; each descriptor is owned by whoever
// takes it and closed with close(2).
struct PipeFds {
  int read_fd = -1;
  int write_fd = -1;
};

// A replacement of the process's standard output and standard error handles.
// Destroying it (or calling Restore) puts the previous handles back.
class StdioRedirect {
 public:
  virtual ~StdioRedirect() = default;
  // Flushes the replacement handles, puts the previous ones back and closes
  // the descriptors the replacements wrote to. Idempotent.
  virtual void Restore() = 0;
};

// Delivers interrupt signals to a callback until destroyed.
class InterruptWatch {
 public:
  virtual ~InterruptWatch() = default;
};

// Something else for the interrupt task to wait for, so that it needs no task
// of its own: a descriptor becoming readable or, without one, an interval
// passing. Empty (no `ready`) waits for nothing.
struct TaskWait {
  // Owned by the wait from the moment it is handed over, closed when the
  // watch ends; -1 for none.
  int fd = -1;
  // Without a descriptor: how often `ready` is called.
  std::chrono::milliseconds interval{0};
  // Called on the interrupt task when `fd` is readable or an interval has
  // passed. True ends the wait; interrupts are still delivered.
  std::function<bool()> ready;
};

// Removes a path if a termination signal ends the process, until destroyed.
class TerminationCleanup {
 public:
  virtual ~TerminationCleanup() = default;
};

class System {
 public:
  virtual ~System() = default;

  virtual const zestor::Environment& Env() const = 0;
  // The standard output stream as it was at process start (descriptor 1).
  virtual std::shared_ptr<logging::Output> Stdout() = 0;
  // The standard error stream as it is now; before the handles are
  // redirected this is descriptor 2.
  virtual std::shared_ptr<logging::Output> Stderr() = 0;
  virtual std::chrono::system_clock::time_point Now() = 0;
  virtual int Pid() = 0;
  // The parent's process id when the process started, recorded before
  // anything else ran, and the parent's id now. A parent that ended leaves
  // the process to another one (1, or the nearest subreaper); 0 is a parent
  // outside the process's pid namespace.
  virtual int ParentPidAtStart() = 0;
  virtual int ParentPid() = 0;
  // A descriptor that becomes readable once process `pid` has ended (a
  // pidfd, close-on-exec), owned by the caller; the error says why the
  // kernel refused one (before Linux 5.3, or a filter that forbids it).
  virtual zestor::Result<int> OpenProcessFd(int pid) = 0;
  // A uniformly random 32-bit number for unique file names.
  virtual uint32_t RandomUint32() = 0;
  // A new pipe whose descriptors are closed on exec.
  virtual zestor::Result<PipeFds> Pipe() = 0;
  // The numeric id of the group named `name`; the error says why not.
  virtual zestor::Result<std::string> LookupGroupId(const std::string& name) = 0;
  // Points the process's standard output and standard error handles (the C
  // and C++ standard streams, never descriptors 1 and 2) at `stdout_fd` and
  // `stderr_fd`, which the redirect then owns.
  virtual std::unique_ptr<StdioRedirect> RedirectStdio(int stdout_fd, int stderr_fd) = 0;
  // Calls `on_interrupt` on a task of its own for every interrupt signal
  // until the watch is destroyed; the signal no longer ends the process. The
  // same task waits for `also`. Null when no watch could start (`also.fd` is
  // closed then too).
  virtual std::unique_ptr<InterruptWatch> WatchInterrupts(std::function<void()> on_interrupt,
                                                          TaskWait also) = 0;
  // From now until the process ends, interrupt signals are ignored, also
  // once the current watch is destroyed (which otherwise puts the earlier
  // handling back).
  virtual void IgnoreInterruptsUntilExit() {}
  // From now until the process ends, a write to a pipe that no one reads
  // fails with an error instead of ending the process by SIGPIPE.
  virtual void IgnoreBrokenPipes() {}
  // Arranges for `path` to be removed when SIGTERM ends the process; the
  // signal still ends it, with the same status. Undone when the returned
  // guard is destroyed. Null when nothing was arranged: SIGTERM is ignored
  // or handled by someone else, or another guard is active.
  virtual std::unique_ptr<TerminationCleanup> RemoveOnTermination(const std::string& path) {
    (void)path;
    return nullptr;
  }
  // Ends the process with `status`. A test double records the status and
  // returns, so callers return right after calling it.
  virtual void Exit(int status) = 0;
};

// The real process.
System& ProcessSystem();

}  // namespace zestor::plugin
