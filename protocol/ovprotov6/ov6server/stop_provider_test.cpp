// StopProvider cancels the calls in flight and nothing that starts later.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "common/call_scope.h"
#include "common/cancel_set.h"
#include "protocol/ovprotov6/ov6server/stop_queue.h"
#include "protocol/ovprotov6/ov6server/testing/server_fixture.h"

namespace ov6server {
namespace {

using ::testing::ElementsAre;

// Upper bound for the timed waits, so that an event that never comes ends in a failed check rather
// than a hang.
constexpr auto kPatience = std::chrono::seconds(20);

class StopProviderTest : public testing::ServerFixture {};

TEST_F(StopProviderTest, StopCancelsTheCallInFlightButNotALaterOne) {
  std::promise<void> entered;
  // exchange(false) yields true once, so the first call blocks and any later one takes the other
  // path.
  std::atomic<bool> block{true};
  // Starts at the failing value: the last check passes only if the second call reached the handler
  // and found its context still live.
  std::atomic<bool> later_done_during_call{true};
  fake_->on_CallFunction = [&](const zestor::Context& ctx, const ovprotov6::CallFunctionRequest&) {
    if (block.exchange(false)) {
      entered.set_value();
      // Returns early when the stop cancels ctx. After a full timeout Err() is empty and the
      // handler answers "never cancelled", which fails the message check below.
      ctx.WaitFor(kPatience);
      return zestor::Result<ovprotov6::CallFunctionResponse>(
          ctx.Err() ? ctx.Err() : zestor::Error::New("never cancelled"));
    }
    later_done_during_call = ctx.Done();
    return zestor::Result<ovprotov6::CallFunctionResponse>(ovprotov6::CallFunctionResponse{});
  };
  bool downstream_stop_called = false;
  fake_->on_StopProvider = [&](const zestor::Context&, const ovprotov6::StopProviderRequest&) {
    downstream_stop_called = true;
    ovprotov6::StopProviderResponse response;
    response.Error = "downstream says hi";
    return zestor::Result<ovprotov6::StopProviderResponse>(response);
  };
  std::unique_ptr<Server> server = MakeServer();
  testing::GrpcHarness harness(*server);
  ASSERT_TRUE(harness.ok());

  // The call blocks until it is cancelled, so it needs its own thread while this one sends the
  // stop.
  std::future<grpc::Status> in_flight = std::async(std::launch::async, [&] {
    grpc::ClientContext client;
    ovplugin6::CallFunction_Response response;
    return harness.Stub().CallFunction(&client, ovplugin6::CallFunction_Request(), &response);
  });
  // Without this wait the stop could run before the call has started; the call would then watch
  // the replacement queue and sit out the whole timeout.
  ASSERT_EQ(entered.get_future().wait_for(kPatience), std::future_status::ready);

  grpc::ClientContext stop_client;
  ovplugin6::StopProvider_Response stop_response;
  ASSERT_TRUE(harness.Stub()
                  .StopProvider(&stop_client, ovplugin6::StopProvider_Request(), &stop_response)
                  .ok());
  EXPECT_TRUE(downstream_stop_called);
  // The downstream's complaint travels inside the response, so the stop call itself still ends
  // with an OK status.
  EXPECT_EQ(stop_response.error(), "downstream says hi");

  ASSERT_EQ(in_flight.wait_for(kPatience), std::future_status::ready);
  grpc::Status cancelled = in_flight.get();
  EXPECT_EQ(cancelled.error_code(), grpc::StatusCode::CANCELLED);
  EXPECT_EQ(cancelled.error_message(), "context canceled");

  // A gRPC ClientContext serves a single call, so the later call gets a new one.
  grpc::ClientContext later_client;
  ovplugin6::CallFunction_Response later_response;
  EXPECT_TRUE(harness.Stub()
                  .CallFunction(&later_client, ovplugin6::CallFunction_Request(), &later_response)
                  .ok());
  EXPECT_FALSE(later_done_during_call);
}

TEST_F(StopProviderTest, StopLeavesValidateProviderConfigRunning) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> cancelled_after_stop{true};
  // Holds the call open until the test releases it, then records whether its context had ended by
  // that time.
  fake_->on_ValidateProviderConfig = [&](const zestor::Context& ctx,
                                         const ovprotov6::ValidateProviderConfigRequest&) {
    entered.set_value();
    released.wait_for(kPatience);
    cancelled_after_stop = ctx.Done();
    return zestor::Result<ovprotov6::ValidateProviderConfigResponse>(
        ovprotov6::ValidateProviderConfigResponse{});
  };
  std::unique_ptr<Server> server = MakeServer();
  std::future<grpc::Status> validating = std::async(std::launch::async, [&] {
    ovplugin6::ValidateProviderConfig_Response response;
    return server->ValidateProviderConfig(nullptr, nullptr, &response);
  });
  ASSERT_EQ(entered.get_future().wait_for(kPatience), std::future_status::ready);
  ovplugin6::StopProvider_Response stop_response;
  ASSERT_TRUE(server->StopProvider(nullptr, nullptr, &stop_response).ok());
  // Released only after StopProvider has returned, so the handler's look at its context comes
  // after a completed stop.
  release.set_value();
  ASSERT_TRUE(validating.get().ok());
  EXPECT_FALSE(cancelled_after_stop);
}

TEST_F(StopProviderTest, StopLogsTheClosingAroundTheStopAndCancelsItsOwnContext) {
  // The last record written when the StopProvider call's own context ended.
  std::string last_message_at_cancel;
  fake_->on_StopProvider = [&](const zestor::Context& ctx, const ovprotov6::StopProviderRequest&) {
    // The handler returns at once; this callback runs later, when the stop call's own context
    // ends, and notes the newest log message at that moment.
    ctx.OnDone([&] { last_message_at_cancel = Messages().back(); });
    return zestor::Result<ovprotov6::StopProviderResponse>(ovprotov6::StopProviderResponse{});
  };
  std::unique_ptr<Server> server = MakeServer();
  ovplugin6::StopProvider_Response response;
  ASSERT_TRUE(server->StopProvider(nullptr, nullptr, &response).ok());
  // Places the cancellation between two records: "Closing all our contexts" was already written
  // and "Closed all our contexts" was not.
  EXPECT_EQ(last_message_at_cancel, "Closing all our contexts");
  EXPECT_EQ(response.error(), "");
  // The order matters: the downstream has answered the stop before the contexts are closed.
  EXPECT_THAT(Messages(), ElementsAre("Received request", "Sending request downstream",
                                      "Received downstream response", "Closing all our contexts",
                                      "Closed all our contexts", "Served request"));
  // The empty response carries no diagnostics, yet both counts are still logged, as zero.
  testing::JsonRecord received = Find("Received downstream response");
  EXPECT_EQ(received.at("diagnostic_error_count"), "0");
  EXPECT_EQ(received.at("diagnostic_warning_count"), "0");
}

TEST(StopChannelTest, EachStopCancelsOnlyCallsStartedBeforeIt) {
  StopChannel channel;
  std::shared_ptr<zestor::CancelSet> first_queue = channel.Current();
  zestor::CallScope first(zestor::Context(), {}, first_queue.get());
  channel.Stop();
  EXPECT_TRUE(first.ctx().Done());
  EXPECT_TRUE(first.ctx().Err().Is(zestor::ContextCanceled()));

  std::shared_ptr<zestor::CancelSet> second_queue = channel.Current();
  EXPECT_NE(second_queue, first_queue);
  zestor::CallScope second(zestor::Context(), {}, second_queue.get());
  EXPECT_FALSE(second.ctx().Done());
  channel.Stop();
  EXPECT_TRUE(second.ctx().Done());
}

TEST(StopChannelTest, AnEndedCallLeavesNothingAndALateOneIsCancelledAtOnce) {
  StopChannel channel;
  std::shared_ptr<zestor::CancelSet> queue = channel.Current();
  {
    zestor::CallScope call(zestor::Context(), {}, queue.get());
    EXPECT_EQ(queue->size(), 1u);
  }
  EXPECT_EQ(queue->size(), 0u);

  // A call that took the queue just before a stop closed it.
  channel.Stop();
  zestor::CallScope late(zestor::Context(), {}, queue.get());
  EXPECT_TRUE(late.ctx().Done());

  std::shared_ptr<zestor::CancelSet> fresh_queue = channel.Current();
  zestor::CallScope fresh(zestor::Context(), {}, fresh_queue.get());
  EXPECT_FALSE(fresh.ctx().Done());
}

TEST(StopChannelTest, ConcurrentCallsAndStopsNeverLeaveACallUncancelledByALaterStop) {
  StopChannel channel;
  std::atomic<bool> done{false};
  std::thread stopper([&] {
    while (!done) channel.Stop();
  });
  for (int i = 0; i < 2000; ++i) {
    std::shared_ptr<zestor::CancelSet> queue = channel.Current();
    zestor::CallScope call(zestor::Context(), {}, queue.get());
    // Whatever the interleaving, the next stop after this point ends it.
    EXPECT_TRUE(call.ctx().WaitFor(kPatience));
  }
  done = true;
  stopper.join();
}

}  // namespace
}  // namespace ov6server
