// The real process behind System: standard-handle redirection, interrupts
// and group lookups.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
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
    std::unique_ptr<InterruptWatch> watch = ProcessSystem().WatchInterrupts([&count] { ++count; });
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
  EXPECT_FALSE(ProcessSystem().LookupGroupId("zestor-no-such-group").ok());
}

TEST(ProcessSystemTest, RandomNumbersVary) {
  std::set<uint32_t> seen;
  for (int i = 0; i < 8; ++i) seen.insert(ProcessSystem().RandomUint32());
  EXPECT_GT(seen.size(), 1u);
}

}  // namespace
}  // namespace zestor::plugin
