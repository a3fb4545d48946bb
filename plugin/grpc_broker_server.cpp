/*
 * Bridges the host's bidirectional stream to blocking calls. The handler's thread feeds incoming
 * messages to Recv through recv_, while a second thread takes requests from send_ and answers each
 * through its promise. Both handoffs share one hub, so Close ends them under a single lock.
 */
#include "plugin/grpc_broker_server.h"

#include <optional>
#include <thread>
#include <utility>

namespace zestor::plugin {

const zestor::Error& BrokerClosed() {
  // Allocated once and not freed, so the reference stays valid even during process exit.
  static const zestor::Error* const error = new zestor::Error(zestor::Error::New("broker closed"));
  return *error;
}

grpc::Status GRPCBrokerServer::StartStream(
    grpc::ServerContext* context,
    grpc::ServerReaderWriter<::plugin::ConnInfo, ::plugin::ConnInfo>* stream) {
  const StopFn cancelled = [context] { return context->IsCancelled(); };

  std::thread sender([this, stream, &cancelled] {
    for (;;) {
      std::optional<SendRequest> request = send_.Take(cancelled);
      if (!request) return;
      zestor::Error result;
      if (!stream->Write(request->info)) result = zestor::Error::New("broker stream send failed");
      request->result->set_value(result);
    }
  });

  grpc::Status status = grpc::Status::OK;
  ::plugin::ConnInfo info;
  while (stream->Read(&info)) {
    if (!recv_.Put(info, cancelled)) break;
    info.Clear();
  }
  // Must precede the join: closing wakes a sender that is waiting for a request.
  Close();
  sender.join();
  return status;
}

zestor::Error GRPCBrokerServer::Send(const ::plugin::ConnInfo& info) {
  auto result = std::make_shared<std::promise<zestor::Error>>();
  std::future<zestor::Error> done = result->get_future();
  // Put succeeds only once the sender has the request, and the sender then sets the promise
  // whether or not the write works, so the wait below ends.
  if (!send_.Put(SendRequest{info, result})) return BrokerClosed();
  return done.get();
}

zestor::Result<::plugin::ConnInfo> GRPCBrokerServer::Recv() {
  std::optional<::plugin::ConnInfo> info = recv_.Take();
  if (!info) return BrokerClosed();
  return std::move(*info);
}

void GRPCBrokerServer::Close() {
  std::lock_guard<std::mutex> lock(hub_->mu);
  send_.CloseLocked();
  recv_.CloseLocked();
}

}  // namespace zestor::plugin
