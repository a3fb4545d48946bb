// The stop channel from many threads at once: calls that end on their own
// while a stop closes the queue they watch. Meant to run under the thread
// checker too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "common/call_scope.h"
#include "common/cancel_set.h"
#include "protocol/ovprotov6/ov6server/stop_queue.h"

namespace ov6server {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);

// Calls on several threads that end by themselves, racing the stop that
// closes their queue: the stop cancelling a call and the call's own end
// taking it out of the queue meet from both sides. Every call made before a stop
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
        std::shared_ptr<zestor::CancelSet> queue = channel.Current();
        auto call = std::make_unique<zestor::CallScope>(zestor::Context(), zestor::CallValues(),
                                                        queue.get());
        const zestor::Context ctx = call->ctx();
        if ((i + c) % 2 == 0) {
          call.reset();  // the call ends before any stop reaches it
          EXPECT_TRUE(ctx.Done());
        } else {
          EXPECT_TRUE(ctx.WaitFor(kPatience)) << "a stop never reached call " << i;
        }
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  done = true;
  stopper.join();

  // The channel still works: a fresh call lives until the next stop.
  std::shared_ptr<zestor::CancelSet> queue = channel.Current();
  zestor::CallScope call(zestor::Context(), {}, queue.get());
  EXPECT_FALSE(call.ctx().Done());
  channel.Stop();
  EXPECT_TRUE(call.ctx().Done());
}

// Calls derived from one parent that is cancelled while stops run: the
// parent's end, the stop and the call's own end all reach the same child.
TEST(StopQueueStressTest, ParentEndStopAndOwnCancelMeetOnOneCall) {
  StopChannel channel;
  for (int round = 0; round < 300; ++round) {
    auto [parent, cancel_parent] = zestor::Context().WithCancel();
    std::shared_ptr<zestor::CancelSet> queue = channel.Current();
    std::vector<std::unique_ptr<zestor::CallScope>> calls;
    std::vector<zestor::Context> contexts;
    for (int i = 0; i < 8; ++i) {
      calls.push_back(
          std::make_unique<zestor::CallScope>(parent, zestor::CallValues(), queue.get()));
      contexts.push_back(calls.back()->ctx());
    }
    std::thread stop([&channel] { channel.Stop(); });
    std::thread end_parent([cancel_parent = cancel_parent] { cancel_parent(); });
    std::thread own([&calls] {
      for (std::unique_ptr<zestor::CallScope>& call : calls) call.reset();
    });
    stop.join();
    end_parent.join();
    own.join();
    for (const zestor::Context& ctx : contexts) EXPECT_TRUE(ctx.Done());
    EXPECT_EQ(queue->size(), 0u);
  }
}

}  // namespace
}  // namespace ov6server
