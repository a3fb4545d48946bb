// The broker's stream server and run loop on a real gRPC stream, and the
// unbuffered hand-off they are built from.

#include "plugin/grpc_broker.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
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
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(put_done.load());
  EXPECT_EQ(handoff.Take(), 7);
  producer.join();
  EXPECT_TRUE(put_done.load());
}

TEST(HandoffTest, StopAndCloseEndWaits) {
  Handoff<int> handoff(std::make_shared<WaitHub>());
  std::atomic<bool> stop{false};
  std::thread producer([&] { EXPECT_FALSE(handoff.Put(1, [&] { return stop.load(); })); });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  stop = true;
  producer.join();
  // The withdrawn value is gone; a timed take finds nothing.
  EXPECT_EQ(handoff.TakeFor(std::chrono::milliseconds(30)), std::nullopt);

  std::thread taker([&] { EXPECT_EQ(handoff.Take(), std::nullopt); });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  handoff.Close();
  taker.join();
  EXPECT_FALSE(handoff.Put(2));
}

// Voluntary context switches of thread `tid` of this process so far.
long VoluntarySwitches(pid_t tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return -1;
}

// An idle plug-in keeps a taker waiting on its broker for the whole session:
// with no stop predicate to poll, the taker sleeps until it is signalled.
TEST(HandoffTest, ATakeWithoutStopSleepsUntilSignalled) {
  Handoff<int> handoff(std::make_shared<WaitHub>());
  std::atomic<pid_t> taker_tid{0};
  std::thread taker([&] {
    taker_tid = static_cast<pid_t>(::syscall(SYS_gettid));
    EXPECT_EQ(handoff.Take(), 3);
  });
  while (taker_tid.load() == 0) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const long before = VoluntarySwitches(taker_tid);
  std::this_thread::sleep_for(std::chrono::milliseconds(10 * kStopPollInterval));
  const long after = VoluntarySwitches(taker_tid);
  ASSERT_GE(before, 0);
  // Polling would have woken it about ten times.
  EXPECT_LE(after - before, 2);
  EXPECT_TRUE(handoff.Put(3));
  taker.join();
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
