// StopProvider and the list of calls it can cancel: a stop cancels the calls
// in flight and nothing else, and a call's entry goes away when the call
// ends, so serving many calls without a stop keeps the list empty.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "framework/internal/proto6server/bridge_test_support.h"
#include "framework/internal/proto6server/server.h"
#include "framework/provider/provider_with_validate_config.h"

namespace proto6server::testing {
namespace {

using namespace std::chrono_literals;

// Long enough never to pass in a healthy run; a hang shows up as a failure
// after this long instead of a stuck test.
constexpr auto kPatience = 30s;

// A one-shot signal between threads.
class Latch {
 public:
  void Open() { promise_.set_value(); }
  bool WaitOpen() { return future_.wait_for(kPatience) == std::future_status::ready; }

 private:
  std::promise<void> promise_;
  std::shared_future<void> future_ = promise_.get_future().share();
};

// A provider whose function "block" and whose ValidateConfig announce that
// they run and then wait: the function until its context ends, the
// validation until the test releases it. Each records whether its context
// had ended when it returned.
class BlockingProvider final : public TestProvider, public provider::ProviderWithValidateConfig {
 public:
  BlockingProvider() {
    auto spec = NewSpec("block");
    spec->run = [this](const zestor::Context& ctx, const function::RunRequest&,
                       function::RunResponse* response) {
      run_started.Open();
      run_saw_cancel = ctx.WaitFor(kPatience);
      if (run_saw_cancel) response->Error = function::NewFuncError("stopped");
    };
    auto quick = NewSpec("quick");
    quick->run = [this](const zestor::Context& ctx, const function::RunRequest&,
                        function::RunResponse* response) {
      quick_saw_cancel = ctx.Done();
      response->Error = response->Result.Set(ctx, true);
    };
    functions = {FactoryOf(spec), FactoryOf(quick)};
  }

  void ValidateConfig(const zestor::Context& ctx, const provider::ValidateConfigRequest&,
                      provider::ValidateConfigResponse*) const override {
    validate_started.Open();
    EXPECT_TRUE(release_validate.WaitOpen());
    validate_saw_cancel = ctx.Done();
  }

  mutable Latch run_started;
  mutable Latch validate_started;
  mutable Latch release_validate;
  mutable std::atomic<bool> run_saw_cancel{false};
  mutable std::atomic<bool> quick_saw_cancel{true};
  mutable std::atomic<bool> validate_saw_cancel{true};
};

ovprotov6::CallFunctionRequest CallOf(std::string name) {
  return {.Name = std::move(name),
          .Arguments = {MsgPack("\xa1"
                                "x")}};
}

TEST_F(BridgeTest, StopCancelsACallInFlightButNotValidationOrLaterCalls) {
  auto provider = std::make_shared<BlockingProvider>();
  auto server = NewServer(provider);

  auto blocked =
      std::async(std::launch::async, [&] { return server->CallFunction(Ctx(), CallOf("block")); });
  auto validating = std::async(std::launch::async, [&] {
    return server->ValidateProviderConfig(Ctx(), {.Config = MsgPack("\x80")});
  });
  ASSERT_TRUE(provider->run_started.WaitOpen());
  ASSERT_TRUE(provider->validate_started.WaitOpen());
  // Only the function call can be stopped.
  EXPECT_EQ(server->RegisteredCallCount(), 1u);

  auto stopped = server->StopProvider(Ctx(), {});
  ASSERT_TRUE(stopped.ok());
  EXPECT_EQ(stopped->Error, "");
  EXPECT_EQ(server->RegisteredCallCount(), 0u);

  ASSERT_EQ(blocked.wait_for(kPatience), std::future_status::ready);
  auto blocked_response = blocked.get();
  ASSERT_TRUE(blocked_response.ok());
  EXPECT_TRUE(provider->run_saw_cancel);
  ASSERT_TRUE(blocked_response->Error.has_value());
  EXPECT_EQ(blocked_response->Error->Text, "stopped");

  // A call that starts after the stop runs on a live context.
  auto later = server->CallFunction(Ctx(), CallOf("quick"));
  ASSERT_TRUE(later.ok());
  EXPECT_FALSE(provider->quick_saw_cancel);
  ASSERT_TRUE(later->Result.has_value());
  EXPECT_EQ(later->Result->MsgPack, "\xc3");

  provider->release_validate.Open();
  ASSERT_EQ(validating.wait_for(kPatience), std::future_status::ready);
  ASSERT_TRUE(validating.get().ok());
  EXPECT_FALSE(provider->validate_saw_cancel);
  EXPECT_EQ(server->RegisteredCallCount(), 0u);
}

TEST_F(BridgeTest, StopWithNothingInFlightAnswersAtOnce) {
  auto server = NewServer(std::make_shared<TestProvider>());
  for (int i = 0; i < 2; ++i) {
    auto stopped = server->StopProvider(Ctx(), {});
    ASSERT_TRUE(stopped.ok());
    EXPECT_EQ(stopped->Error, "");
  }
}

// Without a stop (the usual case for a host), the list must not keep one
// entry per call served.
TEST_F(BridgeTest, CallsLeaveNoEntryBehindWhenTheyEnd) {
  auto provider = std::make_shared<BlockingProvider>();
  auto server = NewServer(provider);
  constexpr int kThreads = 4;
  constexpr int kCallsPerThread = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kCallsPerThread; ++i) {
        EXPECT_TRUE(server->CallFunction(Ctx(), CallOf("quick")).ok());
        EXPECT_TRUE(server->CallFunction(Ctx(), CallOf("missing")).ok());
        EXPECT_TRUE(server->GetFunctions(Ctx(), {}).ok());
        EXPECT_TRUE(server->ReadResource(Ctx(), {.TypeName = "x"}).ok());
        EXPECT_TRUE(server->ConfigureProvider(Ctx(), {}).ok());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(server->RegisteredCallCount(), 0u);
}

TEST_F(BridgeTest, CallContextEndsWithTheCall) {
  auto provider = std::make_shared<TestProvider>();
  auto spec = NewSpec("keep");
  zestor::Context kept;
  spec->run = [&kept](const zestor::Context& ctx, const function::RunRequest&,
                      function::RunResponse*) { kept = ctx; };
  provider->functions = {FactoryOf(spec)};
  auto server = NewServer(provider);
  ASSERT_TRUE(server->CallFunction(Ctx(), CallOf("keep")).ok());
  // The derived context is released from its parent once the call is over.
  EXPECT_TRUE(kept.Done());
}

}  // namespace
}  // namespace proto6server::testing
