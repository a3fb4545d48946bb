// The stop channel from many threads at once: calls that end on their own
// while a stop closes the queue they watch. Meant to run under the thread
// checker too.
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
