// How the host is watched: not at all for a process started by init, on a
// pidfd, by polling the parent id where no pidfd can be had, and not at all
// once the host is found gone at start.

#include "plugin/host_watch.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include "plugin/fake_system.h"

namespace zestor::plugin {
namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(WatchHostTest, ChoosesHowToWatchFromTheParentAndThePidfd) {
  using State = HostWatch::State;
  struct Case {
    const char* name;
    int parent_at_start;
    int parent_now;
    std::optional<std::string> pidfd_error;
    State want;
    bool want_pidfd;  // the wait is on the pidfd, else a poll when watching
  };
  const Case cases[] = {
      {"started by init", 1, 1, std::nullopt, State::kUnwatched, false},
      {"parent outside the pid namespace", 0, 0, std::nullopt, State::kUnwatched, false},
      {"pidfd", 4000, 4000, std::nullopt, State::kWatching, true},
      {"host died before the pidfd", 4000, 1, std::nullopt, State::kGone, false},
      {"host died, subreaper took over", 4000, 3000, std::nullopt, State::kGone, false},
      {"pidfd refused", 4000, 4000, "pidfd_open: Function not implemented", State::kWatching,
       false},
      {"pidfd refused, host gone", 4000, 1, "pidfd_open: No such process", State::kGone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    system.parent_pid_at_start = c.parent_at_start;
    system.parent_pid = c.parent_now;
    system.process_fd_error = c.pidfd_error;
    int gone = 0;
    HostWatch watch = WatchHost(system, [&gone] { ++gone; });
    EXPECT_EQ(watch.state, c.want);
    EXPECT_EQ(watch.host_pid, c.parent_at_start);
    EXPECT_EQ(gone, 0);
    if (c.want == State::kUnwatched) {
      EXPECT_TRUE(system.process_fd_pids.empty());
    } else {
      EXPECT_EQ(system.process_fd_pids, std::vector<int>{c.parent_at_start});
    }
    // Only a watching result hands the interrupt task something to wait on,
    // and a pidfd that is not handed over is closed.
    EXPECT_EQ(watch.wait.ready != nullptr, c.want == State::kWatching);
    if (c.want_pidfd) {
      ASSERT_EQ(system.process_fds.size(), 1u);
      EXPECT_EQ(watch.wait.fd, system.process_fds[0]);
      EXPECT_TRUE(IsOpen(watch.wait.fd));
      EXPECT_EQ(watch.wait.interval.count(), 0);
      EXPECT_FALSE(watch.pidfd_error);
      ::close(watch.wait.fd);
    } else {
      EXPECT_EQ(watch.wait.fd, -1);
      for (int fd : system.process_fds) EXPECT_FALSE(IsOpen(fd));
    }
    if (c.want == State::kWatching && !c.want_pidfd) {
      EXPECT_EQ(watch.wait.interval, kHostPollInterval);
      EXPECT_EQ(watch.pidfd_error.Message(), *c.pidfd_error);
    }
  }
}

TEST(WatchHostTest, APidfdThatTurnsReadableMeansTheHostIsGone) {
  FakeSystem system;
  int gone = 0;
  HostWatch watch = WatchHost(system, [&gone] { ++gone; });
  ASSERT_EQ(watch.state, HostWatch::State::kWatching);
  ASSERT_GE(watch.wait.fd, 0);
  EXPECT_TRUE(watch.wait.ready());
  EXPECT_EQ(gone, 1);
  ::close(watch.wait.fd);
}

TEST(WatchHostTest, PollingNoticesOnlyAChangedParent) {
  FakeSystem system;
  system.process_fd_error = "pidfd_open: Operation not permitted";
  int gone = 0;
  HostWatch watch = WatchHost(system, [&gone] { ++gone; });
  ASSERT_EQ(watch.state, HostWatch::State::kWatching);
  ASSERT_TRUE(watch.wait.ready);
  EXPECT_FALSE(watch.wait.ready());
  EXPECT_FALSE(watch.wait.ready());
  EXPECT_EQ(gone, 0);
  system.parent_pid = 1;
  EXPECT_TRUE(watch.wait.ready());
  EXPECT_EQ(gone, 1);
}

}  // namespace
}  // namespace zestor::plugin
