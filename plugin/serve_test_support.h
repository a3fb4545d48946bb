// Running Serve in-process for tests: a FakeSystem, a private socket
// directory, a plug-in that records the broker, and helpers that wait for
// the handshake line and open client channels. Header-only test support.
#pragma once

#include <grpcpp/grpcpp.h>
#include <grpcpp/security/credentials.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugin/fake_system.h"
#include "plugin/grpc_broker.h"
#include "plugin/internal/plugin/grpc_controller.grpc.pb.h"
#include "plugin/serve.h"

namespace zestor::plugin {

inline constexpr const char* kTestCookie =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A gRPC plug-in that registers no service of its own, keeps the broker it
// was given and counts the requests to cancel its calls.
class RecordingPlugin final : public Plugin, public GRPCPlugin, public CallCanceller {
 public:
  zestor::Result<std::any> Server(MuxBroker*) override {
    return zestor::Error::New("only gRPC here");
  }
  zestor::Result<std::any> Client(MuxBroker*, RPCClient*) override {
    return zestor::Error::New("only gRPC here");
  }
  zestor::Error GRPCServer(GRPCBroker* broker, GRPCServerBuilder&) override {
    this->broker = broker;
    return error;
  }
  zestor::Result<std::any> GRPCClient(const zestor::Context&, GRPCBroker*,
                                      std::shared_ptr<grpc::Channel>) override {
    return zestor::Error::New("only gRPC here");
  }
  void CancelCallsInFlight() override { ++cancels; }
  std::atomic<GRPCBroker*> broker{nullptr};
  std::atomic<int> cancels{0};
  zestor::Error error;
};

class ServeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dir = (std::filesystem::temp_directory_path() / "zestor-serve-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir;
    system_.env.Set("OV_PLUGIN_MAGIC_COOKIE", kTestCookie);
    system_.env.Set("PLUGIN_UNIX_SOCKET_DIR", dir_);
  }
  void TearDown() override {
    if (serve_.joinable()) {
      Shutdown();
      serve_.join();
    }
    std::filesystem::remove_all(dir_);
  }

  ServeConfig Config() {
    ServeConfig config;
    config.HandshakeConfig = {6, "OV_PLUGIN_MAGIC_COOKIE", kTestCookie};
    config.Plugins = {{"provider", plugin_}};
    config.GRPCServer = DefaultGRPCServer;
    return config;
  }

  void Start(ServeConfig config) {
    serve_ = std::thread(
        [this, config = std::move(config)]() mutable { Serve(std::move(config), system_); });
  }

  // Waits for the handshake line; empty when none came within 10 seconds.
  std::string WaitForHandshake() {
    for (int i = 0; i < 1000; ++i) {
      std::string out = system_.stdout_sink->Contents();
      if (!out.empty() && out.back() == '\n') return out;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }

  static std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string body = line.substr(0, line.size() - 1);
    size_t start = 0;
    for (;;) {
      size_t bar = body.find('|', start);
      fields.push_back(
          body.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) return fields;
      start = bar + 1;
    }
  }

  std::shared_ptr<grpc::Channel> Channel(
      const std::string& path,
      std::shared_ptr<grpc::ChannelCredentials> credentials = grpc::InsecureChannelCredentials()) {
    grpc::ChannelArguments args;
    args.SetSslTargetNameOverride("localhost");
    return grpc::CreateCustomChannel("unix:" + path, credentials, args);
  }

  // Calls Shutdown on the controller of the served socket, if it is known.
  void Shutdown() {
    if (shutdown_channel_ == nullptr) return;
    auto stub = ::plugin::GRPCController::NewStub(shutdown_channel_);
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
    ::plugin::Empty response;
    (void)stub->Shutdown(&context, ::plugin::Empty(), &response);
  }

  std::string dir_;
  FakeSystem system_;
  std::shared_ptr<RecordingPlugin> plugin_ = std::make_shared<RecordingPlugin>();
  std::thread serve_;
  // The channel TearDown shuts the server down through.
  std::shared_ptr<grpc::Channel> shutdown_channel_;
};

}  // namespace zestor::plugin
