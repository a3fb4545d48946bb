// The stop queue from many threads at once: watchers registered, dropped and
// run while the queue closes, and calls that end on their own while a stop
// closes the queue they watch. Meant to run under the thread checker too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "protocol/ovprotov6/ov6server/stop_queue.h"

namespace ov6server {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);

// Every watcher runs exactly once, whether it was registered before the
// close or after it, unless it was dropped first; a dropped one runs at most
// once (the close may have taken it already).
TEST(StopQueueStressTest, WatchersRunOnceUnlessDroppedWhileTheQueueCloses) {
  constexpr int kThreads = 6;
  constexpr int kWatchersPerThread = 400;
  StopQueue queue;
  std::vector<std::unique_ptr<std::atomic<int>>> runs;
  for (int i = 0; i < kThreads * kWatchersPerThread; ++i) {
    runs.push_back(std::make_unique<std::atomic<int>>(0));
  }
  std::atomic<int> started{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ++started;
      for (int i = 0; i < kWatchersPerThread; ++i) {
        const int index = t * kWatchersPerThread + i;
        std::atomic<int>* count = runs[index].get();
        const uint64_t id = queue.Watch([count] { ++*count; });
        if (i % 3 == 0) queue.Unwatch(id);
      }
    });
  }
  while (started.load() < kThreads) std::this_thread::yield();
  queue.Close();
  for (std::thread& thread : threads) thread.join();
  queue.Close();  // a second close runs nothing again

  for (int index = 0; index < kThreads * kWatchersPerThread; ++index) {
    SCOPED_TRACE(index);
    const int count = runs[index]->load();
    if (index % kWatchersPerThread % 3 == 0) {
      EXPECT_LE(count, 1);
    } else {
      EXPECT_EQ(count, 1);
    }
  }
}

// Calls on several threads that end by themselves, racing the stop that
// closes their queue: the watcher cancelling a call and the call's own end
// dropping that watcher meet from both sides. Every call made before a stop
// ends by that stop at the latest, and a call that ended by itself stays
// ended.
TEST(StopQueueStressTest, CallsEndingByThemselvesWhileStopsCloseTheirQueue) {
  constexpr int kCallers = 4;
  constexpr int kCallsPerCaller = 1500;
  StopChannel channel;
  std::atomic<bool> done{false};
  std::thread stopper([&] {
    while (!done.load()) {
      channel.Stop();
      std::this_thread::yield();
    }
  });
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c) {
    callers.emplace_back([&, c] {
      for (int i = 0; i < kCallsPerCaller; ++i) {
        auto [ctx, cancel] = zestor::Context().WithCancel();
        StopWatch watch = channel.Watch(cancel);
        if ((i + c) % 2 == 0) {
          cancel();  // the call ends before any stop reaches it
          watch.Drop();
          EXPECT_TRUE(ctx.Done());
        } else {
          EXPECT_TRUE(ctx.WaitFor(kPatience)) << "a stop never reached call " << i;
          cancel();
        }
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  done = true;
  stopper.join();

  // The channel still works: a fresh call lives until the next stop.
  auto [ctx, cancel] = zestor::Context().WithCancel();
  StopWatch watch = channel.Watch(cancel);
  EXPECT_FALSE(ctx.Done());
  channel.Stop();
  EXPECT_TRUE(ctx.Done());
  cancel();
}

// Contexts derived from one parent that is cancelled while stops run: the
// parent's end, the stop's watcher and the call's own cancel all reach the
// same child.
TEST(StopQueueStressTest, ParentEndStopAndOwnCancelMeetOnOneCall) {
  StopChannel channel;
  for (int round = 0; round < 300; ++round) {
    auto [parent, cancel_parent] = zestor::Context().WithCancel();
    struct Call {
      zestor::Context ctx;
      zestor::CancelFunc cancel;
      StopWatch watch;
    };
    std::vector<Call> calls;
    for (int i = 0; i < 8; ++i) {
      auto [ctx, cancel] = parent.WithCancel();
      StopWatch watch = channel.Watch(cancel);
      calls.push_back(Call{ctx, cancel, std::move(watch)});
    }
    std::thread stop([&channel] { channel.Stop(); });
    std::thread end_parent([cancel_parent = cancel_parent] { cancel_parent(); });
    std::thread own([&calls] {
      for (Call& call : calls) {
        call.cancel();
        call.watch.Drop();
      }
    });
    stop.join();
    end_parent.join();
    own.join();
    for (const Call& call : calls) EXPECT_TRUE(call.ctx.Done());
  }
}

}  // namespace
}  // namespace ov6server
