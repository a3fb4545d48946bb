// WatchHost: how a served plug-in notices that its host, the process that
// started it, has ended. A plug-in serves exactly one host; once that host is
// gone no one is left to receive an answer or to call Shutdown, so serving
// should end rather than leave an orphan holding its socket.
//
// The host is the parent recorded when the process started. A parent of 1
// (or 0, one outside the pid namespace) means the process was started to
// outlive whoever launched it: nothing is watched. Otherwise the interrupt
// task waits on a pidfd of the parent, and polls the parent id every 250 ms
// only where the kernel refuses a pidfd.
#pragma once

#include <chrono>
#include <functional>

#include "common/error.h"
#include "plugin/system.h"

namespace zestor::plugin {

// How often the parent id is compared where no pidfd can be had.
inline constexpr std::chrono::milliseconds kHostPollInterval{250};

struct HostWatch {
  enum class State {
    kUnwatched,  // started on purpose without a host to watch
    kGone,       // the host had ended already
    kWatching,   // `wait` notices the host's end
  };
  State state = State::kUnwatched;
  // The host's process id, as recorded at start.
  int host_pid = 0;
  // kWatching: what the interrupt task waits on (a pidfd, or the poll).
  TaskWait wait;
  // kWatching by polling: why the kernel gave no pidfd.
  zestor::Error pidfd_error;
};

// Decides how to watch the host. When it ends after this call, `wait.ready`
// calls `on_gone` (once, on the interrupt task); a host that ended before it
// gives kGone instead, and `on_gone` is never called.
HostWatch WatchHost(System& system, std::function<void()> on_gone);

}  // namespace zestor::plugin
