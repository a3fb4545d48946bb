// Server: the framework's protocol-6 server, the downstream of the protocol
// server. Each call derives a cancellable context from the incoming one,
// prepares the framework's logging on it, converts the request record into
// framework terms, asks the framework server and converts its answer back.
// No call ever fails at the transport level: every problem travels in the
// response as diagnostics or as a function error.
//
// StopProvider cancels the contexts of the calls in flight. A call's
// registration is removed when the call ends, so only running calls are
// kept. ValidateProviderConfig is never stopped, as at the protocol level.
//
// All operations are safe to call from any number of threads at once.
#pragma once

#include <cstddef>
#include <memory>

#include "common/cancel_set.h"
#include "common/context.h"
#include "common/environment.h"
#include "framework/internal/fwserver/server.h"
#include "framework/internal/logging/framework_context.h"
#include "framework/provider/provider.h"
#include "protocol/ovprotov6/provider_server.h"

namespace proto6server {

class Server final : public ovprotov6::ProviderServerWithEphemeralResources {
 public:
  // Serves `provider` (not null) through a new framework server.
  // `environment` (read for the framework's log level) must outlive the
  // server.
  explicit Server(std::shared_ptr<const provider::Provider> provider,
                  const zestor::Environment& environment = zestor::ProcessEnvironment());
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  fwserver::Server& FrameworkServer() { return framework_server_; }

  // The number of calls a stop would cancel now (the calls in flight).
  size_t RegisteredCallCount() const { return context_cancels_.size(); }

  zestor::Result<ovprotov6::GetMetadataResponse> GetMetadata(
      const zestor::Context& ctx, const ovprotov6::GetMetadataRequest& request) override;
  zestor::Result<ovprotov6::GetProviderSchemaResponse> GetProviderSchema(
      const zestor::Context& ctx, const ovprotov6::GetProviderSchemaRequest& request) override;
  zestor::Result<ovprotov6::GetFunctionsResponse> GetFunctions(
      const zestor::Context& ctx, const ovprotov6::GetFunctionsRequest& request) override;
  zestor::Result<ovprotov6::CallFunctionResponse> CallFunction(
      const zestor::Context& ctx, const ovprotov6::CallFunctionRequest& request) override;
  zestor::Result<ovprotov6::ConfigureProviderResponse> ConfigureProvider(
      const zestor::Context& ctx, const ovprotov6::ConfigureProviderRequest& request) override;
  zestor::Result<ovprotov6::ValidateProviderConfigResponse> ValidateProviderConfig(
      const zestor::Context& ctx, const ovprotov6::ValidateProviderConfigRequest& request) override;
  zestor::Result<ovprotov6::StopProviderResponse> StopProvider(
      const zestor::Context& ctx, const ovprotov6::StopProviderRequest& request) override;

  // Resources, data sources and ephemeral resources: the type is looked up
  // first; an unknown type answers with the lookup's "... Type Not Found"
  // error and nothing else. This framework implements no machinery for
  // those types, so a known type answers with an error saying so.
  zestor::Result<ovprotov6::ApplyResourceChangeResponse> ApplyResourceChange(
      const zestor::Context& ctx, const ovprotov6::ApplyResourceChangeRequest& request) override;
  zestor::Result<ovprotov6::ImportResourceStateResponse> ImportResourceState(
      const zestor::Context& ctx, const ovprotov6::ImportResourceStateRequest& request) override;
  zestor::Result<ovprotov6::MoveResourceStateResponse> MoveResourceState(
      const zestor::Context& ctx, const ovprotov6::MoveResourceStateRequest& request) override;
  zestor::Result<ovprotov6::PlanResourceChangeResponse> PlanResourceChange(
      const zestor::Context& ctx, const ovprotov6::PlanResourceChangeRequest& request) override;
  zestor::Result<ovprotov6::ReadResourceResponse> ReadResource(
      const zestor::Context& ctx, const ovprotov6::ReadResourceRequest& request) override;
  zestor::Result<ovprotov6::UpgradeResourceStateResponse> UpgradeResourceState(
      const zestor::Context& ctx, const ovprotov6::UpgradeResourceStateRequest& request) override;
  zestor::Result<ovprotov6::ValidateResourceConfigResponse> ValidateResourceConfig(
      const zestor::Context& ctx, const ovprotov6::ValidateResourceConfigRequest& request) override;
  zestor::Result<ovprotov6::ReadDataSourceResponse> ReadDataSource(
      const zestor::Context& ctx, const ovprotov6::ReadDataSourceRequest& request) override;
  zestor::Result<ovprotov6::ValidateDataResourceConfigResponse> ValidateDataResourceConfig(
      const zestor::Context& ctx,
      const ovprotov6::ValidateDataResourceConfigRequest& request) override;
  zestor::Result<ovprotov6::OpenEphemeralResourceResponse> OpenEphemeralResource(
      const zestor::Context& ctx, const ovprotov6::OpenEphemeralResourceRequest& request) override;
  zestor::Result<ovprotov6::RenewEphemeralResourceResponse> RenewEphemeralResource(
      const zestor::Context& ctx, const ovprotov6::RenewEphemeralResourceRequest& request) override;
  zestor::Result<ovprotov6::CloseEphemeralResourceResponse> CloseEphemeralResource(
      const zestor::Context& ctx, const ovprotov6::CloseEphemeralResourceRequest& request) override;
  zestor::Result<ovprotov6::ValidateEphemeralResourceConfigResponse>
  ValidateEphemeralResourceConfig(
      const zestor::Context& ctx,
      const ovprotov6::ValidateEphemeralResourceConfigRequest& request) override;

 private:
  // The converted diagnostics of a resource, data-source or ephemeral call
  // about `type_name`.
  ovprotov6::Diagnostics ResourceCall(const zestor::Context& ctx, std::string_view type_name,
                                      std::string_view rpc);
  ovprotov6::Diagnostics DataSourceCall(const zestor::Context& ctx, std::string_view type_name,
                                        std::string_view rpc);
  ovprotov6::Diagnostics EphemeralResourceCall(const zestor::Context& ctx,
                                               std::string_view type_name, std::string_view rpc);

  const framework_logging::FrameworkLoggers framework_loggers_;
  fwserver::Server framework_server_;
  // The contexts a stop cancels: every call in flight but
  // ValidateProviderConfig.
  zestor::CancelSet context_cancels_;
};

}  // namespace proto6server
