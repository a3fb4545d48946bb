// The real process behind System: standard-handle redirection, interrupts
// and group lookups.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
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
