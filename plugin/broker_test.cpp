// The broker's stream server and run loop on a real gRPC stream, and the
// unbuffered hand-off they are built from.

#include "plugin/grpc_broker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "plugin/handoff.h"
#include "plugin/testing/unix_socket_test_server.h"

namespace zestor::plugin {
namespace {

using ::plugin::ConnInfo;

TEST(HandoffTest, PutWaitsForATaker) {
  Handoff<int> handoff(std::make_shared<WaitHub>());
  std::atomic<bool> put_done{false};
  std::thread producer([&] {
    EXPECT_TRUE(handoff.Put(7));
    put_done = true;
  });
  {
    // Taken under the hub's lock as soon as it is offered: the producer has
    // offered its value, and a Put that did not wait for its taker would
    // have returned by then.
    std::unique_lock<std::mutex> lock(handoff.hub()->mu);
    std::optional<int> taken;
    handoff.hub()->cv.wait(lock, [&] { return (taken = handoff.TryTakeLocked()).has_value(); });
    EXPECT_EQ(taken, 7);
    EXPECT_FALSE(put_done.load());
  }
  producer.join();
  EXPECT_TRUE(put_done.load());
}

TEST(HandoffTest, StopAndCloseEndWaits) {
  Handoff<int> handoff(std::make_shared<WaitHub>());
  // The stop answers true from its second consultation on: the first comes
  // before the value is offered, the later ones while the Put waits for a
  // taker.
  std::atomic<int> consulted{0};
  std::thread producer([&] { EXPECT_FALSE(handoff.Put(1, [&] { return ++consulted > 1; })); });
  producer.join();
  EXPECT_GE(consulted.load(), 2);
  // The withdrawn value is gone; a timed take finds nothing.
  EXPECT_EQ(handoff.TakeFor(std::chrono::milliseconds(30)), std::nullopt);

  std::thread taker([&] { EXPECT_EQ(handoff.Take(), std::nullopt); });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  handoff.Close();
  taker.join();
  EXPECT_FALSE(handoff.Put(2));
}

class BrokerStreamTest : public ::testing::Test {
 protected:
  std::shared_ptr<GRPCBrokerServer> streamer_ = std::make_shared<GRPCBrokerServer>();
  zestor::plugin::testing::UnixSocketTestServer server_{streamer_.get()};
};

TEST_F(BrokerStreamTest, SendReachesTheHostAndRecvGetsTheHostsMessages) {
  ASSERT_TRUE(server_.ok());
  auto stub = ::plugin::GRPCBroker::NewStub(server_.channel());
  grpc::ClientContext context;
  auto stream = stub->StartStream(&context);

  ConnInfo from_host;
  from_host.set_service_id(3);
  ASSERT_TRUE(stream->Write(from_host));
  zestor::Result<ConnInfo> received = streamer_->Recv();
  ASSERT_TRUE(received.ok());
  EXPECT_EQ(received.value().service_id(), 3u);

  ConnInfo to_host;
  to_host.set_service_id(4);
  to_host.set_address("there");
  zestor::Error sent;
  std::thread sender([&] { sent = streamer_->Send(to_host); });
  ConnInfo got;
  ASSERT_TRUE(stream->Read(&got));
  sender.join();
  EXPECT_TRUE(sent.ok()) << sent.Message();
  EXPECT_EQ(got.address(), "there");

  // The end of the host's stream closes the stream server for good.
  stream->WritesDone();
  EXPECT_TRUE(stream->Finish().ok());
  EXPECT_TRUE(streamer_->Recv().error().Is(BrokerClosed()));
  EXPECT_TRUE(streamer_->Send(to_host).Is(BrokerClosed()));
  EXPECT_EQ(BrokerClosed().Message(), "broker closed");
}

TEST_F(BrokerStreamTest, ClientStreamsExpireAndCloseEndsTheRunLoop) {
  ASSERT_TRUE(server_.ok());
  GRPCBroker broker(streamer_, nullptr, UnixSocketConfig{}, std::chrono::milliseconds(100));
  std::thread run([&] { broker.Run(); });
  auto stub = ::plugin::GRPCBroker::NewStub(server_.channel());
  grpc::ClientContext context;
  auto stream = stub->StartStream(&context);
  ConnInfo info;
  info.set_service_id(5);
  info.mutable_knock()->set_knock(true);
  info.mutable_knock()->set_ack(true);  // an acknowledgement belongs to the client side
  ASSERT_TRUE(stream->Write(info));
  bool seen = false;
  for (int i = 0; i < 200 && !seen; ++i) {
    seen = broker.HasClientStream(5);
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(seen);
  for (int i = 0; i < 200 && broker.HasClientStream(5); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(broker.HasClientStream(5));
  EXPECT_FALSE(broker.TakeServerStream(5).has_value());
  EXPECT_EQ(broker.NextId(), 1u);
  EXPECT_EQ(broker.NextId(), 2u);

  broker.Close();
  run.join();  // Recv fails once the stream server is closed
  context.TryCancel();
  stream->Finish();
}

}  // namespace
}  // namespace zestor::plugin
