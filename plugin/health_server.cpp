/*
 * Keeps a status per service name and answers health queries about it, once through Check or as a
 * stream through Watch. The map and the shutdown flag are guarded by the hub's mutex; each setter
 * changes them under that lock and notifies the waiting Watch calls, which then look again.
 * Shutdown leaves the stored statuses alone, so Check goes on answering from them.
 */
#include "plugin/health_server.h"

namespace zestor::plugin {

using grpc::health::v1::HealthCheckResponse;

void HealthServer::SetServingStatus(const std::string& service, ServingStatus status) {
  std::lock_guard<std::mutex> lock(hub_.mu);
  statuses_[service] = status;
  hub_.cv.notify_all();
}

void HealthServer::Shutdown() {
  std::lock_guard<std::mutex> lock(hub_.mu);
  shutdown_ = true;
  hub_.cv.notify_all();
}

HealthServer::ServingStatus HealthServer::StatusLocked(const std::string& service) const {
  auto it = statuses_.find(service);
  return it == statuses_.end() ? HealthCheckResponse::SERVICE_UNKNOWN : it->second;
}

grpc::Status HealthServer::Check(grpc::ServerContext*,
                                 const grpc::health::v1::HealthCheckRequest* request,
                                 HealthCheckResponse* response) {
  std::lock_guard<std::mutex> lock(hub_.mu);
  auto it = statuses_.find(request->service());
  if (it == statuses_.end()) return grpc::Status(grpc::StatusCode::NOT_FOUND, "unknown service");
  response->set_status(it->second);
  return grpc::Status::OK;
}

grpc::Status HealthServer::Watch(grpc::ServerContext* context,
                                 const grpc::health::v1::HealthCheckRequest* request,
                                 grpc::ServerWriter<HealthCheckResponse>* writer) {
  bool sent_any = false;
  ServingStatus sent = HealthCheckResponse::UNKNOWN;
  for (;;) {
    ServingStatus current;
    {
      std::unique_lock<std::mutex> lock(hub_.mu);
      for (;;) {
        if (context->IsCancelled() || shutdown_) return grpc::Status::OK;
        current = StatusLocked(request->service());
        // The first pass sends whatever the status is. Later, a status that changes and changes
        // back during a write is not sent, since only the latest value is compared.
        if (!sent_any || current != sent) break;
        hub_.Wait(lock);
      }
    }
    // The lock is released by now, so a slow client does not hold up the setters during the write.
    HealthCheckResponse response;
    response.set_status(current);
    if (!writer->Write(response)) return grpc::Status::OK;
    sent_any = true;
    sent = current;
  }
}

}  // namespace zestor::plugin
