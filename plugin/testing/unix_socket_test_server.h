#pragma once

// A gRPC server for tests, listening on a unix-domain socket in a private
// temporary directory that is removed with the server. Header-only test
// support.

#include <grpcpp/grpcpp.h>
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <system_error>

namespace zestor::plugin::testing {

class UnixSocketTestServer {
 public:
  // Registers the services, which must outlive the server, and starts
  // serving; ok() tells whether that worked.
  explicit UnixSocketTestServer(std::initializer_list<grpc::Service*> services) {
    std::string dir = (std::filesystem::temp_directory_path() / "zestor-sock-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) return;
    dir_ = dir;
    const std::string address = "unix:" + dir_ + "/test.sock";
    grpc::ServerBuilder builder;
    builder.AddListeningPort(address, grpc::InsecureServerCredentials());
    for (grpc::Service* service : services) builder.RegisterService(service);
    server_ = builder.BuildAndStart();
    if (server_ != nullptr) {
      channel_ = grpc::CreateChannel(address, grpc::InsecureChannelCredentials());
    }
  }
  ~UnixSocketTestServer() {
    if (server_ != nullptr) server_->Shutdown();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  UnixSocketTestServer(const UnixSocketTestServer&) = delete;
  UnixSocketTestServer& operator=(const UnixSocketTestServer&) = delete;

  bool ok() const { return server_ != nullptr; }

  // A client channel to the server; null when !ok().
  std::shared_ptr<grpc::Channel> channel() const { return channel_; }

 private:
  std::string dir_;
  std::unique_ptr<grpc::Server> server_;
  std::shared_ptr<grpc::Channel> channel_;
};

}  // namespace zestor::plugin::testing
