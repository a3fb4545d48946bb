// The bridge's calls in flight from many threads at once: calls registering
// and leaving while StopProvider cancels everything registered. Meant to run
// under the thread checker too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "framework/internal/proto6server/bridge_test_support.h"

namespace proto6server::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 20s;

// A provider whose function "wait" returns once its context ends.
class WaitingProvider final : public TestProvider {
 public:
  WaitingProvider() {
    auto spec = NewSpec("wait");
    spec->run = [this](const zestor::Context& ctx, const function::RunRequest&,
                       function::RunResponse* response) {
      ++running;
      response->Error =
          function::NewFuncError(ctx.WaitFor(kPatience) ? "stopped" : "never stopped");
    };
    functions = {FactoryOf(spec)};
  }
  std::atomic<int> running{0};
};

class BridgeStressTest : public BridgeTest {};

// Calls in flight on several threads while StopProvider runs again and again:
// each call ends by a stop and the bridge keeps no entry for any of them.
TEST_F(BridgeStressTest, RepeatedStopsEndEveryCallInFlight) {
  constexpr int kCallers = 4;
  constexpr int kCallsPerCaller = 40;
  auto provider = std::make_shared<WaitingProvider>();
  auto server = NewServer(provider);
  std::atomic<bool> done{false};
  std::thread stopper([&] {
    while (!done.load()) {
      auto stopped = server->StopProvider(Ctx(), {});
      EXPECT_TRUE(stopped.ok());
      std::this_thread::sleep_for(1ms);
    }
  });
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c) {
    callers.emplace_back([&] {
      for (int i = 0; i < kCallsPerCaller; ++i) {
        auto response = server->CallFunction(
            Ctx(), {.Name = "wait", .Arguments = {MsgPack("\xa1"
                                                           "x")}});
        ASSERT_TRUE(response.ok());
        ASSERT_TRUE(response->Error.has_value());
        EXPECT_EQ(response->Error->Text, "stopped");
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  done = true;
  stopper.join();
  EXPECT_EQ(provider->running.load(), kCallers * kCallsPerCaller);
  EXPECT_EQ(server->RegisteredCallCount(), 0u);
}

}  // namespace
}  // namespace proto6server::testing
