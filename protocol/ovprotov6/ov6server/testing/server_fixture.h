// Test support: a protocol server over a fake downstream, with its records in
// memory and the process replaced by a map environment and a fixed clock;
// and a gRPC harness that serves it on a unix socket in a private directory.
#pragma once

#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/environment.h"
#include "logging/output.h"
#include "logging/ovsdklog/testing/json_records.h"
#include "protocol/ovprotov6/ov6server/server.h"
#include "protocol/ovprotov6/ov6server/testing/fake_provider_server.h"
#include "protocol/ovprotov6/ov6server/testing/temp_dir.h"

namespace ov6server::testing {

using ovsdklog::testing::JsonRecord;

inline constexpr char kProviderAddress[] = "registry.orvane.io/mirabon/zestor";

// 2026-03-04T05:06:07.123Z, in milliseconds since the epoch.
inline constexpr int64_t kFixedMillis = 1772600767123;

class ServerFixture : public ::testing::Test {
 protected:
  std::unique_ptr<Server> MakeServer(std::shared_ptr<ovprotov6::ProviderServer> downstream,
                                     const ServeOpts& options = {}) {
    ServerSystem system;
    system.environment = &env_;
    system.log_output = output_;
    system.clock = [] {
      return std::chrono::system_clock::time_point(std::chrono::milliseconds(kFixedMillis));
    };
    system.data_dir_notice_logged = &notice_logged_;
    zestor::Result<std::unique_ptr<Server>> server =
        TryNew(kProviderAddress, std::move(downstream), options, system);
    EXPECT_TRUE(server.ok()) << server.error().Message();
    return server.ok() ? std::move(server).value() : nullptr;
  }
  std::unique_ptr<Server> MakeServer() { return MakeServer(fake_); }

  std::vector<JsonRecord> Records() const {
    auto records = ovsdklog::testing::ParseRecords(output_->Contents());
    EXPECT_TRUE(records.has_value()) << output_->Contents();
    return records.value_or(std::vector<JsonRecord>{});
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const JsonRecord& record : Records()) messages.push_back(record.at("@message"));
    return messages;
  }
  // The first record with `message`; fails the test when there is none.
  JsonRecord Find(const std::string& message) const {
    for (const JsonRecord& record : Records()) {
      if (record.at("@message") == message) return record;
    }
    ADD_FAILURE() << "no record " << message << " in\n" << output_->Contents();
    return {};
  }

  std::shared_ptr<FakeProviderServer> fake_ = std::make_shared<FakeProviderServer>();
  zestor::MapEnvironment env_;
  std::shared_ptr<logging::MemoryOutput> output_ = std::make_shared<logging::MemoryOutput>();
  std::atomic<bool> notice_logged_{false};
};

// Serves a Server on a unix socket; Stub() talks to it.
class GrpcHarness {
 public:
  explicit GrpcHarness(Server& service) {
    if (!dir_.ok()) return;
    std::string address = "unix:" + dir_.path() + "/provider.sock";
    grpc::ServerBuilder builder;
    builder.AddListeningPort(address, grpc::InsecureServerCredentials());
    builder.RegisterService(&service);
    server_ = builder.BuildAndStart();
    if (server_) {
      stub_ = ovplugin6::Provider::NewStub(
          grpc::CreateChannel(address, grpc::InsecureChannelCredentials()));
    }
  }
  ~GrpcHarness() {
    if (server_) server_->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(5));
  }
  bool ok() const { return stub_ != nullptr; }
  ovplugin6::Provider::Stub& Stub() { return *stub_; }

 private:
  TempDir dir_;
  std::unique_ptr<grpc::Server> server_;
  std::unique_ptr<ovplugin6::Provider::Stub> stub_;
};

}  // namespace ov6server::testing
