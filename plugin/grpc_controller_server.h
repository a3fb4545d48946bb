// GRPCControllerServer: the plugin.GRPCController service, through which the
// host shuts the plug-in down.
#pragma once

#include <grpcpp/grpcpp.h>

#include <functional>
#include <utility>

#include "plugin/internal/plugin/grpc_controller.grpc.pb.h"

namespace zestor::plugin {

class GRPCControllerServer final : public ::plugin::GRPCController::Service {
 public:
  // `stop` stops the gRPC server immediately and closes the broker; it must
  // not wait for open calls, this one included.
  explicit GRPCControllerServer(std::function<void()> stop) : stop_(std::move(stop)) {}

  grpc::Status Shutdown(grpc::ServerContext*, const ::plugin::Empty*, ::plugin::Empty*) override {
    stop_();
    return grpc::Status::OK;
  }

 private:
  std::function<void()> stop_;
};

}  // namespace zestor::plugin
