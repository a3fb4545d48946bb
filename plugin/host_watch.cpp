#include "plugin/host_watch.h"

#include <unistd.h>

#include <utility>

namespace zestor::plugin {

HostWatch WatchHost(System& system, std::function<void()> on_gone) {
  HostWatch watch;
  watch.host_pid = system.ParentPidAtStart();
  if (watch.host_pid <= 1) return watch;

  zestor::Result<int> pidfd = system.OpenProcessFd(watch.host_pid);
  // Compared once the pidfd is taken: a parent that died before (its id
  // possibly reused since) has left the process to another parent already,
  // and one still the parent now is the process the pidfd names.
  if (system.ParentPid() != watch.host_pid) {
    if (pidfd.ok()) ::close(pidfd.value());
    watch.state = HostWatch::State::kGone;
    return watch;
  }
  watch.state = HostWatch::State::kWatching;
  if (pidfd.ok()) {
    watch.wait.fd = pidfd.value();
    // A pidfd turns readable only when its process has ended.
    watch.wait.ready = [on_gone = std::move(on_gone)] {
      on_gone();
      return true;
    };
    return watch;
  }
  watch.pidfd_error = pidfd.error();
  watch.wait.interval = kHostPollInterval;
  watch.wait.ready = [&system, host_pid = watch.host_pid, on_gone = std::move(on_gone)] {
    if (system.ParentPid() == host_pid) return false;
    on_gone();
    return true;
  };
  return watch;
}

}  // namespace zestor::plugin
