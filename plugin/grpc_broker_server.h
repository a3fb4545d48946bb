// GRPCBrokerServer: the plugin.GRPCBroker service. It moves ConnInfo
// messages between the host's StartStream stream and the broker: what the
// host sends is handed to Recv, what the broker Sends goes to the host.
// All hand-offs are unbuffered; once a stream ends the server is closed for
// good ("broker closed").
#pragma once

#include <grpcpp/grpcpp.h>

#include <future>
#include <memory>

#include "common/error.h"
#include "common/result.h"
#include "plugin/handoff.h"
#include "plugin/internal/plugin/grpc_broker.grpc.pb.h"

namespace zestor::plugin {

// The error of Send and Recv after the stream has ended.
const zestor::Error& BrokerClosed();

class GRPCBrokerServer final : public ::plugin::GRPCBroker::Service {
 public:
  grpc::Status StartStream(
      grpc::ServerContext* context,
      grpc::ServerReaderWriter<::plugin::ConnInfo, ::plugin::ConnInfo>* stream) override;

  // Sends `info` to the host and returns the send's result.
  zestor::Error Send(const ::plugin::ConnInfo& info);
  // The next ConnInfo from the host.
  zestor::Result<::plugin::ConnInfo> Recv();
  // Ends the stream server; Send and Recv fail from now on. Idempotent.
  void Close();

 private:
  struct SendRequest {
    ::plugin::ConnInfo info;
    std::shared_ptr<std::promise<zestor::Error>> result;
  };

  std::shared_ptr<WaitHub> hub_ = std::make_shared<WaitHub>();
  Handoff<SendRequest> send_{hub_};
  Handoff<::plugin::ConnInfo> recv_{hub_};
};

}  // namespace zestor::plugin
