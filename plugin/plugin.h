// The plug-in interfaces: what a served plug-in offers to the serving
// library.
#pragma once

#include <grpcpp/grpcpp.h>

#include <any>
#include <map>
#include <memory>
#include <string>

#include "common/context.h"
#include "common/error.h"
#include "common/result.h"
#include "plugin/grpc_server_builder.h"

namespace zestor::plugin {

class GRPCBroker;
// The remote-procedure-call mode's broker and client; that mode is not
// offered by this library, so they stay opaque.
class MuxBroker;
class RPCClient;

// A plug-in in the remote-procedure-call mode.
class Plugin {
 public:
  virtual ~Plugin() = default;
  // The object served in that mode, or why there is none.
  virtual zestor::Result<std::any> Server(MuxBroker* broker) = 0;
  // The host-side object in that mode, or why there is none.
  virtual zestor::Result<std::any> Client(MuxBroker* broker, RPCClient* client) = 0;
};

// A plug-in that serves over gRPC; a Plugin that also offers this interface
// (found with dynamic_cast) is served in the gRPC mode.
class GRPCPlugin {
 public:
  virtual ~GRPCPlugin() = default;
  // Registers the plug-in's service on `server`, which has not started yet.
  virtual zestor::Error GRPCServer(GRPCBroker* broker, GRPCServerBuilder& server) = 0;
  // The host-side object, or why there is none.
  virtual zestor::Result<std::any> GRPCClient(const zestor::Context& context, GRPCBroker* broker,
                                              std::shared_ptr<grpc::Channel> connection) = 0;
};

// A served plug-in that can cancel the work of its calls in flight; found
// with dynamic_cast. Serving asks it to when no one is left to receive the
// answers (the host process has ended), before it stops the server.
class CallCanceller {
 public:
  virtual ~CallCanceller() = default;
  // Cancels every call in flight and returns without waiting for them.
  virtual void CancelCallsInFlight() = 0;
};

// Plug-ins by name; iteration is in name order.
using PluginSet = std::map<std::string, std::shared_ptr<Plugin>>;

}  // namespace zestor::plugin
