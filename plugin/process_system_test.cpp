// The real process behind System: standard-handle redirection, interrupts
// and the interrupt task's other wait, the parent and pidfds, and group
// lookups.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <thread>

#include "plugin/system.h"

namespace zestor::plugin {
namespace {

std::string Drain(int fd) {
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  return out;
}

TEST(ProcessSystemTest, RedirectsTheCAndCxxStandardStreamsButNotTheDescriptors) {
  System& system = ProcessSystem();
  auto out = system.Pipe();
  auto err = system.Pipe();
  ASSERT_TRUE(out.ok() && err.ok());
  std::FILE* saved_stdout = stdout;
  std::streambuf* saved_cout = std::cout.rdbuf();
  struct stat fd1_before {};
  ASSERT_EQ(::fstat(1, &fd1_before), 0);

  std::unique_ptr<StdioRedirect> redirect =
      system.RedirectStdio(out.value().write_fd, err.value().write_fd);
  ASSERT_NE(redirect, nullptr);
  std::printf("c-out ");
  std::cout << "cpp-out";
  std::fprintf(stderr, "c-err ");
  std::cerr << "cpp-err ";
  std::clog << "cpp-log";
  struct stat fd1_during {};
  ASSERT_EQ(::fstat(1, &fd1_during), 0);
  redirect->Restore();
  redirect->Restore();  // idempotent

  EXPECT_EQ(stdout, saved_stdout);
  EXPECT_EQ(std::cout.rdbuf(), saved_cout);
  EXPECT_EQ(fd1_before.st_ino, fd1_during.st_ino);  // descriptor 1 untouched
  // Restoring closed the writing ends, so the pipes read to their end.
  EXPECT_EQ(Drain(out.value().read_fd), "c-out cpp-out");
  EXPECT_EQ(Drain(err.value().read_fd), "c-err cpp-err cpp-log");
  ::close(out.value().read_fd);
  ::close(err.value().read_fd);
}

TEST(ProcessSystemTest, InterruptsAreDeliveredAndDoNotEndTheProcess) {
  std::atomic<int> count{0};
  {
    std::unique_ptr<InterruptWatch> watch =
        ProcessSystem().WatchInterrupts([&count] { ++count; }, TaskWait{});
    ASSERT_NE(watch, nullptr);
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_EQ(::raise(SIGINT), 0);
    for (int i = 0; i < 500 && count.load() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  EXPECT_EQ(count.load(), 2);
  struct sigaction current {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &current), 0);
  EXPECT_EQ(current.sa_handler, SIG_DFL);  // put back after the watch
}

// Waits up to 5 seconds for `done`.
template <typename Done>
bool Eventually(Done done) {
  for (int i = 0; i < 500 && !done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// The interrupt task also waits on a descriptor: `ready` runs once it is
// readable, and not again after it said the wait is over, though the
// descriptor stays readable; interrupts are still delivered.
TEST(ProcessSystemTest, TheInterruptTaskWaitsOnADescriptorUntilReadySaysDone) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  std::atomic<int> readies{0};
  std::atomic<int> interrupts{0};
  {
    TaskWait wait;
    wait.fd = fds[0];
    wait.ready = [&readies] {
      ++readies;
      return true;
    };
    std::unique_ptr<InterruptWatch> watch =
        ProcessSystem().WatchInterrupts([&interrupts] { ++interrupts; }, std::move(wait));
    ASSERT_NE(watch, nullptr);
    // An interrupt wakes the task: delivered, it shows the task woke while
    // the descriptor had nothing to read, and `ready` did not run.
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_TRUE(Eventually([&] { return interrupts.load() == 1; }));
    EXPECT_EQ(readies.load(), 0);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    ASSERT_TRUE(Eventually([&] { return readies.load() == 1; }));
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_TRUE(Eventually([&] { return interrupts.load() == 2; }));
    EXPECT_EQ(readies.load(), 1);
  }
  // The watch owned the reading end and closed it.
  EXPECT_EQ(::fcntl(fds[0], F_GETFD), -1);
  ::close(fds[1]);
}

// Without a descriptor `ready` runs at every interval until it says done.
TEST(ProcessSystemTest, TheInterruptTaskCallsReadyAtItsIntervalUntilDone) {
  std::atomic<int> readies{0};
  TaskWait wait;
  wait.interval = std::chrono::milliseconds(5);
  wait.ready = [&readies] { return ++readies == 3; };
  std::unique_ptr<InterruptWatch> watch = ProcessSystem().WatchInterrupts([] {}, std::move(wait));
  ASSERT_NE(watch, nullptr);
  ASSERT_TRUE(Eventually([&] { return readies.load() == 3; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(readies.load(), 3);
}

TEST(ProcessSystemTest, ParentAtStartIsTheParent) {
  EXPECT_EQ(ProcessSystem().ParentPidAtStart(), static_cast<int>(::getppid()));
  EXPECT_EQ(ProcessSystem().ParentPid(), static_cast<int>(::getppid()));
}

// A pidfd turns readable when its process ends, and not before.
TEST(ProcessSystemTest, AProcessFdTurnsReadableWhenTheProcessEnds) {
  int release[2];
  ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(release[1]);
    char byte;
    (void)!::read(release[0], &byte, 1);
    ::_exit(0);
  }
  ::close(release[0]);
  zestor::Result<int> fd = ProcessSystem().OpenProcessFd(child);
  ASSERT_TRUE(fd.ok()) << fd.error().Message();
  EXPECT_NE(::fcntl(fd.value(), F_GETFD) & FD_CLOEXEC, 0);
  pollfd pending = {fd.value(), POLLIN, 0};
  EXPECT_EQ(::poll(&pending, 1, 50), 0);
  ::close(release[1]);
  pollfd ended = {fd.value(), POLLIN, 0};
  EXPECT_EQ(::poll(&ended, 1, 5000), 1);
  ::close(fd.value());
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);

  // No process of that id (the child is reaped): refused, with the reason.
  zestor::Result<int> gone = ProcessSystem().OpenProcessFd(child);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().Message(), "pidfd_open: No such process");
}

// Each case runs in a child process, which SIGTERM may end.
TEST(ProcessSystemTest, TerminationRemovesTheGuardedPathAndStillEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Beside the test binary, not named after the process: a threadsafe death
  // test runs the test again in a new one, which must find the same path.
  const std::string path =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zestor-termination-test";
  struct Case {
    const char* name;
    bool drop_guard;  // the guard is gone before the signal
    bool want_removed;
  };
  const Case cases[] = {
      {"guarded", false, true},
      {"guard dropped", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::FILE* file = std::fopen(path.c_str(), "w");
      ASSERT_NE(file, nullptr);
      std::fclose(file);
    }
    EXPECT_EXIT(
        {
          std::unique_ptr<TerminationCleanup> guard = ProcessSystem().RemoveOnTermination(path);
          if (guard == nullptr) std::_Exit(3);
          if (c.drop_guard) guard.reset();
          ::raise(SIGTERM);
          std::_Exit(4);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(::access(path.c_str(), F_OK) != 0, c.want_removed);
    ::unlink(path.c_str());
  }

  // An ignored SIGTERM stays ignored: nothing is arranged.
  EXPECT_EXIT(
      {
        ::signal(SIGTERM, SIG_IGN);
        std::unique_ptr<TerminationCleanup> guard = ProcessSystem().RemoveOnTermination(path);
        ::raise(SIGTERM);
        std::_Exit(guard == nullptr ? 5 : 6);
      },
      ::testing::ExitedWithCode(5), "");
}

TEST(ProcessSystemTest, GroupLookup) {
  auto root = ProcessSystem().LookupGroupId("root");
  ASSERT_TRUE(root.ok()) << root.error().Message();
  EXPECT_EQ(root.value(), "0");
  EXPECT_EQ(ProcessSystem().LookupGroupId("zestor-no-such-group").error().Message(),
            "group: unknown group zestor-no-such-group");
}

TEST(ProcessSystemTest, RandomNumbersVary) {
  std::set<uint32_t> seen;
  for (int i = 0; i < 8; ++i) seen.insert(ProcessSystem().RandomUint32());
  EXPECT_GT(seen.size(), 1u);
}

}  // namespace
}  // namespace zestor::plugin
