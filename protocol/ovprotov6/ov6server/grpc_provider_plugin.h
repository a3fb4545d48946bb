// GRPCProviderPlugin: the provider as the one plug-in of the plug-in set. It
// serves only over gRPC: building its service wraps a fresh protocol-server
// downstream in the protocol server and registers it as the Provider service.
// When serving asks it to cancel its calls (the host is gone), that protocol
// server cancels them as StopProvider does.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/plugin.h"
#include "protocol/ovprotov6/ov6server/serve_opt.h"
#include "protocol/ovprotov6/provider_server.h"

namespace ov6server {

// Makes the downstream of one protocol server.
using ProviderServerFactory = std::function<std::shared_ptr<ovprotov6::ProviderServer>()>;

class Server;

class GRPCProviderPlugin final : public zestor::plugin::Plugin,
                                 public zestor::plugin::GRPCPlugin,
                                 public zestor::plugin::CallCanceller {
 public:
  GRPCProviderPlugin(ProviderServerFactory grpc_provider, ServeOpts opts, std::string name)
      : GRPCProvider(std::move(grpc_provider)), Opts(std::move(opts)), Name(std::move(name)) {}

  // The remote-procedure-call mode and the host side are not offered.
  zestor::Result<std::any> Server(zestor::plugin::MuxBroker* broker) override;
  zestor::Result<std::any> Client(zestor::plugin::MuxBroker* broker,
                                  zestor::plugin::RPCClient* client) override;
  zestor::Result<std::any> GRPCClient(const zestor::Context& context,
                                      zestor::plugin::GRPCBroker* broker,
                                      std::shared_ptr<grpc::Channel> connection) override;

  // Calls GRPCProvider once and registers the protocol server around it,
  // with the wire definitions for reflection. Never fails; a serve option
  // that fails now (it passed before serving) ends the process.
  zestor::Error GRPCServer(zestor::plugin::GRPCBroker* broker,
                           zestor::plugin::GRPCServerBuilder& server) override;

  // Cancels the calls in flight on every protocol server registered so far.
  void CancelCallsInFlight() override;

  const ProviderServerFactory GRPCProvider;
  const ServeOpts Opts;
  const std::string Name;

 private:
  std::mutex mu_;
  std::vector<std::weak_ptr<ov6server::Server>> servers_;  // guarded by mu_
};

}  // namespace ov6server
