// ProviderServer: what the protocol server calls for each request. Each
// operation takes the request's context (cancellation and loggers) and the
// request record, and returns the response record or an error; an error
// fails the call at the transport level, so problems the host should see
// travel as diagnostics instead. Implementations watch the context for
// cancellation, and StopProvider returns promptly.
#pragma once

#include "common/context.h"
#include "common/result.h"
#include "protocol/ovprotov6/data_source_records.h"
#include "protocol/ovprotov6/ephemeral_resource_records.h"
#include "protocol/ovprotov6/function_records.h"
#include "protocol/ovprotov6/provider_records.h"
#include "protocol/ovprotov6/resource_records.h"

namespace ovprotov6 {

class ProviderServer {
 public:
  virtual ~ProviderServer() = default;

  virtual zestor::Result<ApplyResourceChangeResponse> ApplyResourceChange(
      const zestor::Context& ctx, const ApplyResourceChangeRequest& request) = 0;
  virtual zestor::Result<CallFunctionResponse> CallFunction(const zestor::Context& ctx,
                                                            const CallFunctionRequest& request) = 0;
  virtual zestor::Result<ConfigureProviderResponse> ConfigureProvider(
      const zestor::Context& ctx, const ConfigureProviderRequest& request) = 0;
  virtual zestor::Result<GetFunctionsResponse> GetFunctions(const zestor::Context& ctx,
                                                            const GetFunctionsRequest& request) = 0;
  virtual zestor::Result<GetMetadataResponse> GetMetadata(const zestor::Context& ctx,
                                                          const GetMetadataRequest& request) = 0;
  virtual zestor::Result<GetProviderSchemaResponse> GetProviderSchema(
      const zestor::Context& ctx, const GetProviderSchemaRequest& request) = 0;
  virtual zestor::Result<ImportResourceStateResponse> ImportResourceState(
      const zestor::Context& ctx, const ImportResourceStateRequest& request) = 0;
  virtual zestor::Result<MoveResourceStateResponse> MoveResourceState(
      const zestor::Context& ctx, const MoveResourceStateRequest& request) = 0;
  virtual zestor::Result<PlanResourceChangeResponse> PlanResourceChange(
      const zestor::Context& ctx, const PlanResourceChangeRequest& request) = 0;
  virtual zestor::Result<ReadDataSourceResponse> ReadDataSource(
      const zestor::Context& ctx, const ReadDataSourceRequest& request) = 0;
  virtual zestor::Result<ReadResourceResponse> ReadResource(const zestor::Context& ctx,
                                                            const ReadResourceRequest& request) = 0;
  virtual zestor::Result<StopProviderResponse> StopProvider(const zestor::Context& ctx,
                                                            const StopProviderRequest& request) = 0;
  virtual zestor::Result<UpgradeResourceStateResponse> UpgradeResourceState(
      const zestor::Context& ctx, const UpgradeResourceStateRequest& request) = 0;
  virtual zestor::Result<ValidateDataResourceConfigResponse> ValidateDataResourceConfig(
      const zestor::Context& ctx, const ValidateDataResourceConfigRequest& request) = 0;
  virtual zestor::Result<ValidateProviderConfigResponse> ValidateProviderConfig(
      const zestor::Context& ctx, const ValidateProviderConfigRequest& request) = 0;
  virtual zestor::Result<ValidateResourceConfigResponse> ValidateResourceConfig(
      const zestor::Context& ctx, const ValidateResourceConfigRequest& request) = 0;
};

// A ProviderServer that also serves ephemeral resources. The protocol server
// finds it with dynamic_cast; a downstream without it gets fixed "not
// implemented" answers for the four ephemeral-resource calls.
class ProviderServerWithEphemeralResources : public ProviderServer {
 public:
  virtual zestor::Result<CloseEphemeralResourceResponse> CloseEphemeralResource(
      const zestor::Context& ctx, const CloseEphemeralResourceRequest& request) = 0;
  virtual zestor::Result<OpenEphemeralResourceResponse> OpenEphemeralResource(
      const zestor::Context& ctx, const OpenEphemeralResourceRequest& request) = 0;
  virtual zestor::Result<RenewEphemeralResourceResponse> RenewEphemeralResource(
      const zestor::Context& ctx, const RenewEphemeralResourceRequest& request) = 0;
  virtual zestor::Result<ValidateEphemeralResourceConfigResponse> ValidateEphemeralResourceConfig(
      const zestor::Context& ctx, const ValidateEphemeralResourceConfigRequest& request) = 0;
};

}  // namespace ovprotov6
