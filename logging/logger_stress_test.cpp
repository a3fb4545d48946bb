// The logger from many threads at once: level changes racing sub-logger
// creation in a tree that follows its parents' levels, and output changes
// racing writers. Meant to run under the thread checker too.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "logging/logger.h"
#include "logging/output.h"

namespace logging {
namespace {

// A child that has not set a level of its own yet gets one on its first
// SetLevel, while other threads make sub-loggers of it and read levels
// through them; afterwards the whole tree follows the root again.
TEST(LoggerStressTest, FirstLevelChangeOfAChildRacesItsSubLoggers) {
  auto out = std::make_shared<MemoryOutput>();
  auto root = NewLogger({.Level = Level::Info, .Output = out, .DisableTime = true,
                         .SyncParentLevel = true});
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    auto child = root->Named("child");
    std::vector<std::shared_ptr<Logger>> made[2];
    std::thread setter([&] {
      for (int i = 0; i < 20; ++i) child->SetLevel(i % 2 ? Level::Error : Level::Debug);
    });
    std::thread namer([&] {
      for (int i = 0; i < 10; ++i) made[0].push_back(child->Named("sub"));
    });
    std::thread wither([&] {
      for (int i = 0; i < 10; ++i) {
        made[1].push_back(child->With({"k", i}));
        const Level level = made[1].back()->GetLevel();
        EXPECT_TRUE(level == Level::Info || level == Level::Debug || level == Level::Error)
            << LevelString(level);
      }
    });
    setter.join();
    namer.join();
    wither.join();
    root->SetLevel(Level::Warn);
    EXPECT_EQ(child->GetLevel(), Level::Warn);
    for (const auto& list : made) {
      for (const auto& logger : list) EXPECT_EQ(logger->GetLevel(), Level::Warn);
    }
    root->SetLevel(Level::Info);
  }
}

// Writers on several threads while another thread switches the output back
// and forth: every record arrives whole, once, in one of the outputs.
TEST(LoggerStressTest, OutputChangesLoseAndSplitNoRecord) {
  constexpr int kWriters = 4;
  constexpr int kRecordsPerWriter = 500;
  auto first = std::make_shared<MemoryOutput>();
  auto second = std::make_shared<MemoryOutput>();
  auto root = NewLogger({.Output = first, .DisableTime = true});
  auto* resettable = dynamic_cast<OutputResettable*>(root.get());
  ASSERT_NE(resettable, nullptr);

  std::atomic<bool> done{false};
  std::thread switcher([&] {
    bool to_second = true;
    while (!done.load()) {
      EXPECT_TRUE(resettable->ResetOutput({.Output = to_second ? second : first}).ok());
      to_second = !to_second;
      std::this_thread::yield();
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < kRecordsPerWriter; ++i) root->Info("record", {"id", w * 10000 + i});
    });
  }
  for (std::thread& writer : writers) writer.join();
  done = true;
  switcher.join();

  std::multiset<std::string> seen;
  for (const auto& output : {first, second}) {
    for (const std::string& write : output->Writes()) seen.insert(write);
  }
  std::multiset<std::string> expected;
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kRecordsPerWriter; ++i) {
      expected.insert("[INFO]  record: id=" + std::to_string(w * 10000 + i) + "\n");
    }
  }
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace logging
