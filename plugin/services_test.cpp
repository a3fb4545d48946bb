// The auxiliary services as the host sees them on a served socket: standard
// streams, health, both reflection forms and the broker; and the test mode.

#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "plugin/internal/grpcstd/grpc/health/v1/health.grpc.pb.h"
#include "plugin/internal/grpcstd/grpc/reflection/v1/reflection.grpc.pb.h"
#include "plugin/internal/grpcstd/grpc/reflection/v1alpha/reflection.grpc.pb.h"
#include "plugin/internal/plugin/grpc_broker.grpc.pb.h"
#include "plugin/internal/plugin/grpc_stdio.grpc.pb.h"
#include "plugin/serve_test_support.h"

namespace zestor::plugin {
namespace {

using grpc::health::v1::Health;
using grpc::health::v1::HealthCheckRequest;
using grpc::health::v1::HealthCheckResponse;

class ServicesTest : public ServeFixture {
 protected:
  void SetUp() override {
    ServeFixture::SetUp();
    Start(Config());
    std::string line = WaitForHandshake();
    ASSERT_FALSE(line.empty()) << system_.stderr_sink->Contents();
    path_ = Fields(line).at(3);
    channel_ = shutdown_channel_ = Channel(path_);
  }

  // Reads stdio messages until `bytes` bytes of `channel` arrived.
  std::string ReadStdio(grpc::ClientReader<::plugin::StdioData>& reader,
                        ::plugin::StdioData::Channel channel, size_t bytes,
                        size_t* largest_chunk = nullptr) {
    std::string got;
    ::plugin::StdioData data;
    while (got.size() < bytes && reader.Read(&data)) {
      EXPECT_EQ(data.channel(), channel);
      EXPECT_FALSE(data.data().empty());
      if (largest_chunk) *largest_chunk = std::max(*largest_chunk, data.data().size());
      got += data.data();
    }
    return got;
  }

  std::string path_;
  std::shared_ptr<grpc::Channel> channel_;
};

TEST_F(ServicesTest, StdioForwardsTheRedirectedHandlesInChunks) {
  auto stub = ::plugin::GRPCStdio::NewStub(channel_);
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
  auto reader = stub->StreamStdio(&context, google::protobuf::Empty());

  const std::string big(3000, 'x');
  std::thread writer([&] { ASSERT_TRUE(system_.WriteStdout(big)); });
  size_t largest = 0;
  EXPECT_EQ(ReadStdio(*reader, ::plugin::StdioData::STDOUT, big.size(), &largest), big);
  writer.join();
  EXPECT_LE(largest, 1024u);

  std::thread err_writer([&] { ASSERT_TRUE(system_.WriteStderr("oops")); });
  EXPECT_EQ(ReadStdio(*reader, ::plugin::StdioData::STDERR, 4), "oops");
  err_writer.join();
  // Nothing written through the handles reached the real standard output.
  EXPECT_EQ(system_.stdout_sink->Writes().size(), 1u);
  context.TryCancel();
  reader->Finish();
}

TEST_F(ServicesTest, CancelledStdioCallEndsAndALaterCallGetsTheNextChunks) {
  auto stub = ::plugin::GRPCStdio::NewStub(channel_);
  {
    grpc::ClientContext context;
    auto reader = stub->StreamStdio(&context, google::protobuf::Empty());
    std::thread writer([&] { ASSERT_TRUE(system_.WriteStdout("first")); });
    EXPECT_EQ(ReadStdio(*reader, ::plugin::StdioData::STDOUT, 5), "first");
    writer.join();
    context.TryCancel();
    grpc::Status status = reader->Finish();
    EXPECT_EQ(status.error_code(), grpc::StatusCode::CANCELLED);
  }
  // The server learns of the cancellation over the connection; a chunk that
  // the ended call could no longer send would wait for the next call anyway,
  // but one the transport took before it learnt would be lost with the call.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
  auto reader = stub->StreamStdio(&context, google::protobuf::Empty());
  std::thread writer([&] { ASSERT_TRUE(system_.WriteStdout("second")); });
  EXPECT_EQ(ReadStdio(*reader, ::plugin::StdioData::STDOUT, 6), "second");
  writer.join();
  context.TryCancel();
  reader->Finish();
}

TEST_F(ServicesTest, HealthServesPluginAndTheEmptyName) {
  auto stub = Health::NewStub(channel_);
  struct Case {
    std::string service;
    grpc::StatusCode code;
  };
  for (const Case& c : {Case{"", grpc::StatusCode::OK}, Case{"plugin", grpc::StatusCode::OK},
                        Case{"other", grpc::StatusCode::NOT_FOUND}}) {
    SCOPED_TRACE(c.service);
    grpc::ClientContext context;
    HealthCheckRequest request;
    request.set_service(c.service);
    HealthCheckResponse response;
    grpc::Status status = stub->Check(&context, request, &response);
    EXPECT_EQ(status.error_code(), c.code);
    if (status.ok()) {
      EXPECT_EQ(response.status(), HealthCheckResponse::SERVING);
    }
  }
  for (const auto& [service, expected] :
       {std::pair<std::string, HealthCheckResponse::ServingStatus>{"plugin",
                                                                   HealthCheckResponse::SERVING},
        {"other", HealthCheckResponse::SERVICE_UNKNOWN}}) {
    grpc::ClientContext context;
    HealthCheckRequest request;
    request.set_service(service);
    auto reader = stub->Watch(&context, request);
    HealthCheckResponse response;
    ASSERT_TRUE(reader->Read(&response));
    EXPECT_EQ(response.status(), expected);
    context.TryCancel();
    reader->Finish();
  }
}

template <typename Stub, typename Request, typename Response>
void CheckReflection(const std::shared_ptr<grpc::Channel>& channel) {
  auto stub = Stub(channel);
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
  auto stream = stub.ServerReflectionInfo(&context);
  auto ask = [&](const Request& request) {
    Response response;
    EXPECT_TRUE(stream->Write(request));
    EXPECT_TRUE(stream->Read(&response));
    EXPECT_EQ(response.original_request().SerializeAsString(), request.SerializeAsString());
    return response;
  };

  Request list;
  list.set_host("h");
  list.set_list_services("*");
  Response listed = ask(list);
  EXPECT_EQ(listed.valid_host(), "h");
  std::set<std::string> names;
  for (const auto& service : listed.list_services_response().service())
    names.insert(service.name());
  EXPECT_EQ(names,
            (std::set<std::string>{"grpc.health.v1.Health", "grpc.reflection.v1.ServerReflection",
                                   "grpc.reflection.v1alpha.ServerReflection", "plugin.GRPCBroker",
                                   "plugin.GRPCController", "plugin.GRPCStdio"}));

  auto files_of = [](const Response& response) {
    std::vector<std::string> files;
    for (const std::string& bytes : response.file_descriptor_response().file_descriptor_proto()) {
      google::protobuf::FileDescriptorProto file;
      EXPECT_TRUE(file.ParseFromString(bytes));
      files.push_back(file.name());
    }
    return files;
  };
  struct SymbolCase {
    std::string symbol;
    std::vector<std::string> files;
  };
  for (const SymbolCase& c : std::vector<SymbolCase>{
           {"plugin.GRPCStdio",
            {"internal/plugin/grpc_stdio.proto", "google/protobuf/empty.proto"}},
           {"plugin.GRPCStdio.StreamStdio",
            {"internal/plugin/grpc_stdio.proto", "google/protobuf/empty.proto"}},
           {"plugin.ConnInfo.Knock", {"internal/plugin/grpc_broker.proto"}},
           {"grpc.health.v1.Health", {"grpc/health/v1/health.proto"}},
       }) {
    SCOPED_TRACE(c.symbol);
    Request request;
    request.set_file_containing_symbol(c.symbol);
    EXPECT_EQ(files_of(ask(request)), c.files);
  }

  Request by_name;
  by_name.set_file_by_filename("internal/plugin/grpc_controller.proto");
  Response controller = ask(by_name);
  ASSERT_EQ(controller.file_descriptor_response().file_descriptor_proto_size(), 1);
  google::protobuf::FileDescriptorProto file;
  ASSERT_TRUE(file.ParseFromString(controller.file_descriptor_response().file_descriptor_proto(0)));
  ASSERT_EQ(file.service_size(), 1);
  EXPECT_EQ(file.service(0).name(), "GRPCController");
  EXPECT_EQ(file.service(0).method(0).name(), "Shutdown");

  for (Request missing : {Request(), Request(), Request()}) {
    static int which = 0;
    switch (which++ % 3) {
      case 0:
        missing.set_file_by_filename("nope.proto");
        break;
      case 1:
        missing.set_file_containing_symbol("no.Such");
        break;
      default:
        missing.mutable_file_containing_extension()->set_containing_type("plugin.ConnInfo");
        break;
    }
    EXPECT_EQ(ask(missing).error_response().error_code(),
              static_cast<int>(grpc::StatusCode::NOT_FOUND));
  }
  Request numbers;
  numbers.set_all_extension_numbers_of_type("plugin.ConnInfo");
  Response answered = ask(numbers);
  EXPECT_EQ(answered.all_extension_numbers_response().base_type_name(), "plugin.ConnInfo");
  EXPECT_EQ(answered.all_extension_numbers_response().extension_number_size(), 0);

  EXPECT_TRUE(stream->WritesDone());
  EXPECT_TRUE(stream->Finish().ok());
}

TEST_F(ServicesTest, ReflectionV1) {
  CheckReflection<grpc::reflection::v1::ServerReflection::Stub,
                  grpc::reflection::v1::ServerReflectionRequest,
                  grpc::reflection::v1::ServerReflectionResponse>(channel_);
}

TEST_F(ServicesTest, ReflectionV1Alpha) {
  CheckReflection<grpc::reflection::v1alpha::ServerReflection::Stub,
                  grpc::reflection::v1alpha::ServerReflectionRequest,
                  grpc::reflection::v1alpha::ServerReflectionResponse>(channel_);
}

TEST_F(ServicesTest, BrokerSortsKnocksByServiceIdAndDropsASecondWaitingOne) {
  GRPCBroker* broker = plugin_->broker.load();
  ASSERT_NE(broker, nullptr);
  auto stub = ::plugin::GRPCBroker::NewStub(channel_);
  grpc::ClientContext context;
  auto stream = stub->StartStream(&context);
  auto send = [&](uint32_t id, const std::string& address, bool knock) {
    ::plugin::ConnInfo info;
    info.set_service_id(id);
    info.set_network("unix");
    info.set_address(address);
    if (knock) info.mutable_knock()->set_knock(true);
    ASSERT_TRUE(stream->Write(info));
  };
  send(7, "first", true);
  send(7, "second", true);
  send(9, "client", false);
  // The unbuffered hand-off means the broker has routed the first two once
  // the third is accepted; wait for it to be routed too.
  std::optional<::plugin::ConnInfo> client;
  for (int i = 0; i < 500 && !client; ++i) {
    client = broker->TakeClientStream(9);
    if (!client) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(client.has_value());
  EXPECT_EQ(client->address(), "client");
  std::optional<::plugin::ConnInfo> knock = broker->TakeServerStream(7);
  ASSERT_TRUE(knock.has_value());
  EXPECT_EQ(knock->address(), "first");
  EXPECT_FALSE(broker->TakeServerStream(7).has_value());
  EXPECT_FALSE(broker->TakeClientStream(7).has_value());
  EXPECT_TRUE(broker->HasClientStream(9));
  stream->WritesDone();
  EXPECT_TRUE(stream->Finish().ok());
}

TEST(TestModeTest, ReattachConfigContextEndAndSyncStdio) {
  for (bool sync_stdio : {false, true}) {
    SCOPED_TRACE(sync_stdio);
    std::string dir = (std::filesystem::temp_directory_path() / "zestor-test-mode-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    FakeSystem system;  // no cookie: test mode does not check it
    system.env.Set("PLUGIN_UNIX_SOCKET_DIR", dir);
    auto [context, cancel] = zestor::Context().WithCancel();
    ServeTestConfig test;
    test.Context = context;
    test.ReattachConfigCh = std::make_shared<Handoff<ReattachConfig>>(std::make_shared<WaitHub>());
    test.CloseCh = std::make_shared<DoneSignal>();
    test.SyncStdio = sync_stdio;
    ServeConfig config;
    config.HandshakeConfig = {6, "OV_PLUGIN_MAGIC_COOKIE", kTestCookie};
    config.Plugins = {{"provider", std::make_shared<RecordingPlugin>()}};
    config.GRPCServer = DefaultGRPCServer;
    config.Test = test;
    std::thread serve(
        [config = std::move(config), &system]() mutable { Serve(std::move(config), system); });

    std::optional<ReattachConfig> reattach =
        test.ReattachConfigCh->TakeFor(std::chrono::seconds(10));
    ASSERT_TRUE(reattach.has_value());
    EXPECT_EQ(reattach->Protocol, "grpc");
    EXPECT_EQ(reattach->ProtocolVersion, 6);
    EXPECT_EQ(reattach->Addr.Network, "unix");
    EXPECT_EQ(std::filesystem::path(reattach->Addr.String).parent_path(), dir);
    EXPECT_EQ(reattach->Pid, 4242);
    EXPECT_TRUE(reattach->Test);
    EXPECT_FALSE(test.CloseCh->Closed());

    // Wait until the handles are redirected (when asked) before writing.
    for (int i = 0; i < 500 && sync_stdio && !system.WriteStdout("mirrored"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (sync_stdio) {
      // Test mode copies what the pipes carry to the earlier standard output.
      for (int i = 0; i < 500 && system.stdout_sink->Contents().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_EQ(system.stdout_sink->Contents(), "mirrored");
    } else {
      EXPECT_FALSE(system.WriteStdout("nowhere"));
      EXPECT_EQ(system.stdout_sink->Contents(), "");  // no handshake line in test mode
    }
    EXPECT_EQ(system.redirects.load(), sync_stdio ? 1 : 0);
    // Someone other than a host owns a test-mode process: no host is watched.
    EXPECT_TRUE(system.task_waits.empty());
    EXPECT_TRUE(system.process_fd_pids.empty());

    cancel();
    EXPECT_TRUE(test.CloseCh->WaitFor(std::chrono::seconds(10)));
    serve.join();
    EXPECT_FALSE(system.exit_status.has_value());
    EXPECT_FALSE(std::filesystem::exists(reattach->Addr.String));
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace zestor::plugin
