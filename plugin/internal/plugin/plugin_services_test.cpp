// The generated plug-in services register on a gRPC server and answer
// generated client stubs over a unix-domain socket, unary and streaming.

#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plugin/internal/plugin/grpc_broker.grpc.pb.h"
#include "plugin/internal/plugin/grpc_controller.grpc.pb.h"
#include "plugin/internal/plugin/grpc_stdio.grpc.pb.h"
#include "plugin/testing/unix_socket_test_server.h"

namespace plugin {
namespace {

// Runs small implementations of the three generated services on one server and calls them through
// generated stubs on a shared channel. Each test covers a different call shape: unary, server
// streaming and bidirectional streaming. The handlers run in the test's own process, so a test can
// check both what the client received and, for the controller, what the handler recorded.
class TestController final : public GRPCController::Service {
 public:
  grpc::Status Shutdown(grpc::ServerContext*, const Empty*, Empty*) override {
    ++calls;
    return grpc::Status::OK;
  }
  // The handler writes this on a server thread; the test reads it only after its single call has
  // returned. Overlapping calls would need an atomic or a lock.
  int calls = 0;
};

class TestStdio final : public GRPCStdio::Service {
 public:
  grpc::Status StreamStdio(grpc::ServerContext*, const google::protobuf::Empty*,
                           grpc::ServerWriter<StdioData>* writer) override {
    StdioData out;
    out.set_channel(StdioData::STDOUT);
    out.set_data("to stdout");
    StdioData err;
    err.set_channel(StdioData::STDERR);
    err.set_data("to stderr");
    // Write returns false once the stream is broken; the second chunk is then not tried and the
    // call ends with an error status.
    if (!writer->Write(out) || !writer->Write(err))
      return grpc::Status(grpc::StatusCode::ABORTED, "");
    return grpc::Status::OK;
  }
};

// Answers every incoming ConnInfo with an acknowledgement of its service id.
class TestBroker final : public GRPCBroker::Service {
 public:
  grpc::Status StartStream(grpc::ServerContext*,
                           grpc::ServerReaderWriter<ConnInfo, ConnInfo>* stream) override {
    ConnInfo in;
    // Read returns false when the client has finished writing or the call has ended, which is what
    // lets this handler return.
    while (stream->Read(&in)) {
      ConnInfo reply;
      reply.set_service_id(in.service_id());
      reply.mutable_knock()->set_ack(true);
      if (!stream->Write(reply)) break;
    }
    return grpc::Status::OK;
  }
};

class PluginServicesTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no stub is used on a server that did
  // not start.
  void SetUp() override { ASSERT_TRUE(server_.ok()); }

  TestController controller_;
  TestStdio stdio_;
  TestBroker broker_;
  // Declared after the services it points to and before the channel made from it. Members are
  // destroyed in reverse order, so the channel goes first, then the server, and the services
  // outlive both.
  zestor::plugin::testing::UnixSocketTestServer server_{&controller_, &stdio_, &broker_};
  std::shared_ptr<grpc::Channel> channel_ = server_.channel();
};

TEST_F(PluginServicesTest, ControllerShutdownIsUnary) {
  std::unique_ptr<GRPCController::Stub> stub = GRPCController::NewStub(channel_);
  grpc::ClientContext context;
  Empty response;
  grpc::Status status = stub->Shutdown(&context, Empty(), &response);
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(controller_.calls, 1);
}

TEST_F(PluginServicesTest, StdioStreamsChunksInOrder) {
  std::unique_ptr<GRPCStdio::Stub> stub = GRPCStdio::NewStub(channel_);
  grpc::ClientContext context;
  std::unique_ptr<grpc::ClientReader<StdioData>> reader =
      stub->StreamStdio(&context, google::protobuf::Empty());
  std::vector<std::pair<StdioData::Channel, std::string>> received;
  StdioData data;
  while (reader->Read(&data)) received.emplace_back(data.channel(), data.data());
  // Called once Read has returned false, when all messages are drained; it yields the status the
  // handler returned.
  grpc::Status status = reader->Finish();
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(received, (std::vector<std::pair<StdioData::Channel, std::string>>{
                          {StdioData::STDOUT, "to stdout"}, {StdioData::STDERR, "to stderr"}}));
}

TEST_F(PluginServicesTest, BrokerStreamsBothWays) {
  std::unique_ptr<GRPCBroker::Stub> stub = GRPCBroker::NewStub(channel_);
  grpc::ClientContext context;
  std::unique_ptr<grpc::ClientReaderWriter<ConnInfo, ConnInfo>> stream =
      stub->StartStream(&context);
  std::vector<uint32_t> acknowledged;
  // Strict ping-pong: each request is answered before the next is written, so 7 is acknowledged
  // before 9 is sent and the order of the ids is fixed.
  for (uint32_t id : {7u, 9u}) {
    ConnInfo request;
    request.set_service_id(id);
    request.mutable_knock()->set_knock(true);
    ASSERT_TRUE(stream->Write(request));
    ConnInfo reply;
    ASSERT_TRUE(stream->Read(&reply));
    EXPECT_TRUE(reply.knock().ack());
    acknowledged.push_back(reply.service_id());
  }
  // Ends the client's side of the stream. Without it the handler would stay in Read and Finish
  // would wait for a status that never comes.
  ASSERT_TRUE(stream->WritesDone());
  grpc::Status status = stream->Finish();
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(acknowledged, (std::vector<uint32_t>{7, 9}));
}

}  // namespace
}  // namespace plugin
