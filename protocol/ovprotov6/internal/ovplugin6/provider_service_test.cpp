// The generated Provider service registers on a gRPC server and answers a
// generated client stub over a unix-domain socket.

#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "plugin/testing/unix_socket_test_server.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"

namespace ovplugin6 {
namespace {

// Answers GetMetadata with the default response and CallFunction with a
// fixed result; every other RPC keeps the generated "unimplemented" answer.
class TestProvider final : public Provider::Service {
 public:
  grpc::Status GetMetadata(grpc::ServerContext*, const GetMetadata::Request*,
                           GetMetadata::Response*) override {
    return grpc::Status::OK;
  }
  grpc::Status CallFunction(grpc::ServerContext*, const CallFunction::Request* request,
                            CallFunction::Response* response) override {
    response->mutable_result()->set_msgpack(request->name() == "is_true" ? "\xc3" : "\xc2");
    return grpc::Status::OK;
  }
};

class ProviderServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.ok()); }

  TestProvider service_;
  zestor::plugin::testing::UnixSocketTestServer server_{&service_};
  std::shared_ptr<grpc::Channel> channel_ = server_.channel();
};

TEST_F(ProviderServiceTest, UnaryCallReturnsTheDefaultResponse) {
  std::unique_ptr<Provider::Stub> stub = Provider::NewStub(channel_);
  grpc::ClientContext context;
  GetMetadata::Response response;
  response.add_diagnostics()->set_summary("overwritten by the call");
  grpc::Status status = stub->GetMetadata(&context, GetMetadata::Request(), &response);
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(response.ByteSizeLong(), 0u);
}

TEST_F(ProviderServiceTest, UnregisteredHandlerAnswersUnimplemented) {
  std::unique_ptr<Provider::Stub> stub = Provider::NewStub(channel_);
  grpc::ClientContext context;
  StopProvider::Response response;
  grpc::Status status = stub->StopProvider(&context, StopProvider::Request(), &response);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::UNIMPLEMENTED);
}

// The host addresses methods by their full name; call one by that name alone.
TEST_F(ProviderServiceTest, MethodAnswersOnItsFullWireName) {
  grpc::TemplatedGenericStub<CallFunction::Request, CallFunction::Response> stub(channel_);
  CallFunction::Request request;
  request.set_name("is_true");
  CallFunction::Response response;
  grpc::ClientContext context;
  std::promise<grpc::Status> done;
  stub.UnaryCall(&context, "/ovplugin6.Provider/CallFunction", grpc::StubOptions(), &request,
                 &response, [&done](grpc::Status status) { done.set_value(std::move(status)); });
  grpc::Status status = done.get_future().get();
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(response.result().msgpack(), "\xc3");
}

}  // namespace
}  // namespace ovplugin6
