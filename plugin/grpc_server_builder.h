// GRPCServerBuilder: a gRPC server before it starts. Options and plug-ins
// change it and register services on it; the serving library then starts it
// on its listener.
#pragma once

#include <grpcpp/grpcpp.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zestor::plugin {

class GRPCServerBuilder {
 public:
  // How many threads that have served a call may stay waiting for the next.
  static constexpr int kMaxWaitingThreads = 16;

  GRPCServerBuilder();
  GRPCServerBuilder(const GRPCServerBuilder&) = delete;
  GRPCServerBuilder& operator=(const GRPCServerBuilder&) = delete;

  // The underlying builder, for settings this class does not name.
  grpc::ServerBuilder& builder() { return builder_; }

  // Transport credentials of the listening port; insecure until set.
  void SetCredentials(std::shared_ptr<grpc::ServerCredentials> credentials);
  const std::shared_ptr<grpc::ServerCredentials>& credentials() const { return credentials_; }

  // Registers `service`; the builder keeps it alive, so the builder must
  // outlive the server it starts.
  void RegisterService(std::shared_ptr<grpc::Service> service);

  // A serialized FileDescriptorSet that describes services registered here,
  // for server reflection. The bytes must live as long as the builder.
  void AddDescriptorSet(std::string_view serialized_set);
  const std::vector<std::string_view>& descriptor_sets() const { return descriptor_sets_; }

  // Builds the server listening on `address` and starts it; null when gRPC
  // refuses (a port it cannot bind, a service registered twice).
  std::unique_ptr<grpc::Server> BuildAndStart(const std::string& address);

  // The full names of the services the started server offers.
  const std::vector<std::string>& service_names() const { return *service_names_; }

 private:
  grpc::ServerBuilder builder_;
  std::shared_ptr<grpc::ServerCredentials> credentials_;
  std::vector<std::shared_ptr<grpc::Service>> services_;
  std::vector<std::string_view> descriptor_sets_;
  std::shared_ptr<std::vector<std::string>> service_names_ =
      std::make_shared<std::vector<std::string>>();
};

// One gRPC server option: a change to the server being built.
using ServerOption = std::function<void(GRPCServerBuilder&)>;

// Installs transport credentials.
ServerOption Creds(std::shared_ptr<grpc::ServerCredentials> credentials);
// The largest message the server accepts / sends, in bytes.
ServerOption MaxRecvMsgSize(int bytes);
ServerOption MaxSendMsgSize(int bytes);

// The gRPC server factory: a new server from a list of options.
using GRPCServerFunc =
    std::function<std::unique_ptr<GRPCServerBuilder>(std::vector<ServerOption> options)>;

// The plain factory: a new builder with `options` applied in order.
std::unique_ptr<GRPCServerBuilder> DefaultGRPCServer(std::vector<ServerOption> options);

}  // namespace zestor::plugin
