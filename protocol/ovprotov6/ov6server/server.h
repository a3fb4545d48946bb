// The protocol server: the gRPC Provider service in front of a downstream
// ProviderServer. For every call it builds the request's logging and
// cancellation context, converts the wire request into its record, calls
// downstream, logs what came back, applies the protocol-level checks, writes
// protocol data files when asked to, and converts the response back.
// StopProvider cancels every call in flight.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/context.h"
#include "common/environment.h"
#include "common/result.h"
#include "logging/output.h"
#include "logging/ovsdklog/logger_opts.h"
#include "logging/processlog/process_logger.h"
#include "protocol/internal/logging/protocol_context.h"
#include "protocol/internal/logging/random_source.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "protocol/ovprotov6/ov6server/protocol_data.h"
#include "protocol/ovprotov6/ov6server/serve_opt.h"
#include "protocol/ovprotov6/ov6server/stop_queue.h"
#include "protocol/ovprotov6/provider_server.h"

namespace ov6server {

// What the server takes from the process; tests replace parts of it. Every
// pointer must outlive the server.
struct ServerSystem {
  // Log levels and "OV_LOG_SDK_PROTO_DATA_DIR".
  const zestor::Environment* environment = &zestor::ProcessEnvironment();
  // When set, every request logger writes here, whatever the options say.
  std::shared_ptr<logging::Output> log_output;
  // Request ids.
  protocol_logging::RandomSource* random = &protocol_logging::SecureRandom();
  // Protocol data file names; null means the system clock.
  ProtocolDataWriter::Clock clock;
  // The once-only flag of the "no data directory" notice; null means the
  // process-wide one.
  std::atomic<bool>* data_dir_notice_logged = nullptr;
  // Where a provider address that does not parse is reported.
  const logging::ProcessLogger* process_log = &logging::StandardProcessLogger();
};

class Server final : public ovplugin6::Provider::Service {
 public:
  // Use New.
  Server(std::string name, std::shared_ptr<ovprotov6::ProviderServer> downstream,
         const ServeConfig& config, const ServerSystem& system);

  grpc::Status GetMetadata(grpc::ServerContext* context,
                           const ovplugin6::GetMetadata_Request* request,
                           ovplugin6::GetMetadata_Response* response) override;
  grpc::Status GetProviderSchema(grpc::ServerContext* context,
                                 const ovplugin6::GetProviderSchema_Request* request,
                                 ovplugin6::GetProviderSchema_Response* response) override;
  grpc::Status ValidateProviderConfig(
      grpc::ServerContext* context, const ovplugin6::ValidateProviderConfig_Request* request,
      ovplugin6::ValidateProviderConfig_Response* response) override;
  grpc::Status ValidateResourceConfig(
      grpc::ServerContext* context, const ovplugin6::ValidateResourceConfig_Request* request,
      ovplugin6::ValidateResourceConfig_Response* response) override;
  grpc::Status ValidateDataResourceConfig(
      grpc::ServerContext* context, const ovplugin6::ValidateDataResourceConfig_Request* request,
      ovplugin6::ValidateDataResourceConfig_Response* response) override;
  grpc::Status UpgradeResourceState(grpc::ServerContext* context,
                                    const ovplugin6::UpgradeResourceState_Request* request,
                                    ovplugin6::UpgradeResourceState_Response* response) override;
  grpc::Status ConfigureProvider(grpc::ServerContext* context,
                                 const ovplugin6::ConfigureProvider_Request* request,
                                 ovplugin6::ConfigureProvider_Response* response) override;
  grpc::Status ReadResource(grpc::ServerContext* context,
                            const ovplugin6::ReadResource_Request* request,
                            ovplugin6::ReadResource_Response* response) override;
  grpc::Status PlanResourceChange(grpc::ServerContext* context,
                                  const ovplugin6::PlanResourceChange_Request* request,
                                  ovplugin6::PlanResourceChange_Response* response) override;
  grpc::Status ApplyResourceChange(grpc::ServerContext* context,
                                   const ovplugin6::ApplyResourceChange_Request* request,
                                   ovplugin6::ApplyResourceChange_Response* response) override;
  grpc::Status ImportResourceState(grpc::ServerContext* context,
                                   const ovplugin6::ImportResourceState_Request* request,
                                   ovplugin6::ImportResourceState_Response* response) override;
  grpc::Status MoveResourceState(grpc::ServerContext* context,
                                 const ovplugin6::MoveResourceState_Request* request,
                                 ovplugin6::MoveResourceState_Response* response) override;
  grpc::Status ReadDataSource(grpc::ServerContext* context,
                              const ovplugin6::ReadDataSource_Request* request,
                              ovplugin6::ReadDataSource_Response* response) override;
  grpc::Status ValidateEphemeralResourceConfig(
      grpc::ServerContext* context,
      const ovplugin6::ValidateEphemeralResourceConfig_Request* request,
      ovplugin6::ValidateEphemeralResourceConfig_Response* response) override;
  grpc::Status OpenEphemeralResource(grpc::ServerContext* context,
                                     const ovplugin6::OpenEphemeralResource_Request* request,
                                     ovplugin6::OpenEphemeralResource_Response* response) override;
  grpc::Status RenewEphemeralResource(
      grpc::ServerContext* context, const ovplugin6::RenewEphemeralResource_Request* request,
      ovplugin6::RenewEphemeralResource_Response* response) override;
  grpc::Status CloseEphemeralResource(
      grpc::ServerContext* context, const ovplugin6::CloseEphemeralResource_Request* request,
      ovplugin6::CloseEphemeralResource_Response* response) override;
  grpc::Status GetFunctions(grpc::ServerContext* context,
                            const ovplugin6::GetFunctions_Request* request,
                            ovplugin6::GetFunctions_Response* response) override;
  grpc::Status CallFunction(grpc::ServerContext* context,
                            const ovplugin6::CallFunction_Request* request,
                            ovplugin6::CallFunction_Response* response) override;
  grpc::Status StopProvider(grpc::ServerContext* context,
                            const ovplugin6::StopProvider_Request* request,
                            ovplugin6::StopProvider_Response* response) override;

  // What StopProvider does, for when no host is left to ask: the
  // downstream's own stop, then every call in flight cancelled.
  void CancelCallsInFlight();

  // The protocol version announced on the "proto" records: "6.7".
  static constexpr std::string_view kProtocolVersion = "6.7";

  const std::string& name() const { return name_; }
  const std::string& protocol_data_dir() const { return protocol_data_.dir(); }

 private:
  class Call;
  enum class TypeField { kNone, kResource, kDataSource, kEphemeralResource };

  // The request's fields (steps 1 to 3 of every call).
  protocol_logging::RequestFields Fields(std::string_view rpc, TypeField type_field,
                                         std::string_view type_name) const;
  // The logging part of a request context when the loggers are made in it:
  // the test sink when there is one, the request loggers and their fields.
  zestor::Context LoggingContext(const zestor::Context& ctx,
                                 const protocol_logging::RequestFields& fields) const;
  // The downstream with the ephemeral-resource calls, or null.
  ovprotov6::ProviderServerWithEphemeralResources* EphemeralDownstream() const;

  std::shared_ptr<ovprotov6::ProviderServer> downstream_;
  mutable StopChannel stop_;
  const ovsdklog::TestHandle* test_handle_ = nullptr;
  std::string name_;
  ProtocolDataWriter protocol_data_;
  ServerSystem system_;
  const protocol_logging::RequestLoggers request_loggers_;
};

// The protocol server for the provider at address `name`, serving
// `downstream` (not null), with the serve options applied to a fresh
// ServeConfig. An option that fails is a fatal error of the process: its text
// goes to the standard process logger and the process exits with status 1
// (the options already passed once before serving starts).
std::unique_ptr<Server> New(std::string name, std::shared_ptr<ovprotov6::ProviderServer> downstream,
                            const ServeOpts& options, const ServerSystem& system = {});

// New without the fatal exit: the first option error is returned.
zestor::Result<std::unique_ptr<Server>> TryNew(
    std::string name, std::shared_ptr<ovprotov6::ProviderServer> downstream,
    const ServeOpts& options, const ServerSystem& system = {});

}  // namespace ov6server
