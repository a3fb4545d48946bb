/*
 * Each GRPCServer call builds a protocol server around the provider factory's downstream,
 * remembers it weakly and registers it with the builder along with the wire descriptors.
 * CancelCallsInFlight later walks that remembered list, which mu_ guards. The other entry points
 * answer with one fixed error.
 */
#include "protocol/ovprotov6/ov6server/grpc_provider_plugin.h"

#include "protocol/ovprotov6/internal/ovplugin6/descriptor_set.h"
#include "protocol/ovprotov6/ov6server/server.h"

namespace ov6server {
namespace {

zestor::Error OnlyGRPCServers() {
  return zestor::Error::New("orvane-plugin-go only implements gRPC servers");
}

}  // namespace

zestor::Result<std::any> GRPCProviderPlugin::Server(zestor::plugin::MuxBroker*) {
  return OnlyGRPCServers();
}

zestor::Result<std::any> GRPCProviderPlugin::Client(zestor::plugin::MuxBroker*,
                                                    zestor::plugin::RPCClient*) {
  return OnlyGRPCServers();
}

zestor::Result<std::any> GRPCProviderPlugin::GRPCClient(const zestor::Context&,
                                                        zestor::plugin::GRPCBroker*,
                                                        std::shared_ptr<grpc::Channel>) {
  return OnlyGRPCServers();
}

zestor::Error GRPCProviderPlugin::GRPCServer(zestor::plugin::GRPCBroker*,
                                             zestor::plugin::GRPCServerBuilder& server) {
  std::shared_ptr<ov6server::Server> provider = New(Name, GRPCProvider(), Opts);
  {
    // The list keeps only a weak reference, taken before the move below empties `provider`, so
    // remembering a server never prolongs its life.
    std::lock_guard<std::mutex> lock(mu_);
    servers_.push_back(provider);
  }
  server.RegisterService(std::move(provider));
  server.AddDescriptorSet(ovplugin6::SerializedDescriptorSet());
  return {};
}

void GRPCProviderPlugin::CancelCallsInFlight() {
  // These strong references keep each server alive after mu_ is released; entries whose server is
  // already gone fail to lock and are skipped.
  std::vector<std::shared_ptr<ov6server::Server>> servers;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (const std::weak_ptr<ov6server::Server>& weak : servers_) {
      if (std::shared_ptr<ov6server::Server> server = weak.lock()) servers.push_back(server);
    }
  }
  // Outside the lock: a cancelled call may be on its way out already.
  for (const auto& server : servers) server->CancelCallsInFlight();
}

}  // namespace ov6server
