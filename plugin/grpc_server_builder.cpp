#include "plugin/grpc_server_builder.h"

#include <grpcpp/impl/server_builder_option.h>
#include <grpcpp/impl/server_builder_plugin.h>
#include <grpcpp/impl/server_initializer.h>

#include <utility>

namespace zestor::plugin {
namespace {

// Copies the started server's list of service names, which gRPC keeps to
// itself, for the reflection services.
class ServiceListPlugin final : public grpc::ServerBuilderPlugin {
 public:
  explicit ServiceListPlugin(std::shared_ptr<std::vector<std::string>> names)
      : names_(std::move(names)) {}
  std::string name() override { return "zestor_service_list"; }
  void InitServer(grpc::ServerInitializer*) override {}
  void Finish(grpc::ServerInitializer* initializer) override {
    *names_ = *initializer->GetServiceList();
  }
  void ChangeArguments(const std::string&, void*) override {}

 private:
  std::shared_ptr<std::vector<std::string>> names_;
};

class ServiceListOption final : public grpc::ServerBuilderOption {
 public:
  explicit ServiceListOption(std::shared_ptr<std::vector<std::string>> names)
      : names_(std::move(names)) {}
  void UpdateArguments(grpc::ChannelArguments*) override {}
  void UpdatePlugins(std::vector<std::unique_ptr<grpc::ServerBuilderPlugin>>* plugins) override {
    plugins->push_back(std::make_unique<ServiceListPlugin>(names_));
  }

 private:
  std::shared_ptr<std::vector<std::string>> names_;
};

}  // namespace

GRPCServerBuilder::GRPCServerBuilder() : credentials_(grpc::InsecureServerCredentials()) {
  builder_.SetOption(std::make_unique<ServiceListOption>(service_names_));
  // A thread that has served a call waits for the next one instead of
  // ending while fewer than this many wait: with gRPC's default of two, a
  // host calling from several threads at once had threads made and ended
  // every few calls.
  builder_.SetSyncServerOption(grpc::ServerBuilder::SyncServerOption::MAX_POLLERS,
                               kMaxWaitingThreads);
}

void GRPCServerBuilder::SetCredentials(std::shared_ptr<grpc::ServerCredentials> credentials) {
  credentials_ = std::move(credentials);
}

void GRPCServerBuilder::RegisterService(std::shared_ptr<grpc::Service> service) {
  builder_.RegisterService(service.get());
  services_.push_back(std::move(service));
}

void GRPCServerBuilder::AddDescriptorSet(std::string_view serialized_set) {
  descriptor_sets_.push_back(serialized_set);
}

std::unique_ptr<grpc::Server> GRPCServerBuilder::BuildAndStart(const std::string& address) {
  builder_.AddListeningPort(address, credentials_);
  return builder_.BuildAndStart();
}

ServerOption Creds(std::shared_ptr<grpc::ServerCredentials> credentials) {
  return [credentials = std::move(credentials)](GRPCServerBuilder& server) {
    server.SetCredentials(credentials);
  };
}

ServerOption MaxRecvMsgSize(int bytes) {
  return [bytes](GRPCServerBuilder& server) { server.builder().SetMaxReceiveMessageSize(bytes); };
}

ServerOption MaxSendMsgSize(int bytes) {
  return [bytes](GRPCServerBuilder& server) { server.builder().SetMaxSendMessageSize(bytes); };
}

std::unique_ptr<GRPCServerBuilder> DefaultGRPCServer(std::vector<ServerOption> options) {
  auto server = std::make_unique<GRPCServerBuilder>();
  for (const ServerOption& option : options) {
    if (option) option(*server);
  }
  return server;
}

}  // namespace zestor::plugin
