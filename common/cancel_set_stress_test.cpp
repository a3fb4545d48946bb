// The set of calls in flight from many threads at once: calls added and
// removed while stops cancel or close the set. Meant to run under the
// thread checker too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "common/cancel_set.h"

namespace zestor {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);

// A call that stays added is cancelled by a later CancelAll; one that
// leaves first is not touched; the set ends empty.
TEST(CancelSetStressTest, StopsCancelEveryCallStillAdded) {
  constexpr int kWorkers = 4;
  constexpr int kCallsPerWorker = 500;
  CancelSet set;
  std::atomic<bool> done{false};
  std::thread stopper([&] {
    while (!done.load()) {
      set.CancelAll();
      std::this_thread::yield();
    }
  });
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < kCallsPerWorker; ++i) {
        auto [ctx, cancel] = Context().WithCancel();
        const CancelSet::Id id = set.Add(cancel);
        if ((i + w) % 2 == 0) {
          set.Remove(id);
        } else {
          EXPECT_TRUE(ctx.WaitFor(kPatience)) << "call " << i << " was never cancelled";
          set.Remove(id);  // a stop already took it
        }
        cancel();
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  done = true;
  stopper.join();
  EXPECT_EQ(set.size(), 0u);
}

// Every call ends by the close, whether it was added before the close or
// after it, unless it was removed first; a removed one may still have been
// taken by the close.
TEST(CancelSetStressTest, CloseEndsEveryCallNotRemovedWhileCallsComeAndGo) {
  constexpr int kThreads = 6;
  constexpr int kCallsPerThread = 400;
  CancelSet set;
  std::vector<Context> contexts(kThreads * kCallsPerThread);
  std::vector<CancelFunc> cancels(kThreads * kCallsPerThread);
  std::atomic<int> started{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ++started;
      for (int i = 0; i < kCallsPerThread; ++i) {
        const int index = t * kCallsPerThread + i;
        std::tie(contexts[index], cancels[index]) = Context().WithCancel();
        const CancelSet::Id id = set.Add(cancels[index]);
        if (i % 3 == 0) set.Remove(id);
      }
    });
  }
  while (started.load() < kThreads) std::this_thread::yield();
  set.Close();
  for (std::thread& thread : threads) thread.join();

  for (int index = 0; index < kThreads * kCallsPerThread; ++index) {
    if (index % kCallsPerThread % 3 != 0) {
      EXPECT_TRUE(contexts[index].Done()) << index;
    }
  }
  EXPECT_EQ(set.size(), 0u);
  for (const CancelFunc& cancel : cancels) cancel();
}

}  // namespace
}  // namespace zestor
