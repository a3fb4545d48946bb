// HealthServer: the standard gRPC health-checking service
// "grpc.health.v1.Health" with a status per service name.
#pragma once

#include <grpcpp/grpcpp.h>

#include <map>
#include <memory>
#include <string>

#include "plugin/handoff.h"
#include "plugin/internal/grpcstd/grpc/health/v1/health.grpc.pb.h"

namespace zestor::plugin {

class HealthServer final : public grpc::health::v1::Health::Service {
 public:
  using ServingStatus = grpc::health::v1::HealthCheckResponse::ServingStatus;

  void SetServingStatus(const std::string& service, ServingStatus status);
  // Ends open Watch calls.
  void Shutdown();

  // The service's status; NOT_FOUND for a name without one.
  grpc::Status Check(grpc::ServerContext* context,
                     const grpc::health::v1::HealthCheckRequest* request,
                     grpc::health::v1::HealthCheckResponse* response) override;
  // Sends the service's status (SERVICE_UNKNOWN for a name without one) and
  // every change of it until the call ends.
  grpc::Status Watch(grpc::ServerContext* context,
                     const grpc::health::v1::HealthCheckRequest* request,
                     grpc::ServerWriter<grpc::health::v1::HealthCheckResponse>* writer) override;

 private:
  ServingStatus StatusLocked(const std::string& service) const;

  WaitHub hub_;
  std::map<std::string, ServingStatus> statuses_;
  bool shutdown_ = false;
};

}  // namespace zestor::plugin
