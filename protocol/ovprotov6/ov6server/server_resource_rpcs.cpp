// The managed-resource and data-source handlers.
#include "protocol/ovprotov6/ov6server/fromproto.h"
#include "protocol/ovprotov6/ov6server/response_logging.h"
#include "protocol/ovprotov6/ov6server/server_call.h"
#include "protocol/ovprotov6/ov6server/toproto.h"

namespace ov6server {
namespace {

// Tells CheckDeferral whether the host permits a deferred response. An absent optional stops the
// && at false, so a host that sends no capabilities is treated exactly like one that sends
// DeferralAllowed = false.
template <typename Capabilities>
bool DeferralAllowed(const std::optional<Capabilities>& capabilities) {
  return capabilities && capabilities->DeferralAllowed;
}

}  // namespace

// The handlers below share this order: read the wire message, open a Call with the RPC name and
// type, build the record, call downstream_, log the outcome and fill the response last. A
// downstream error returns before the conversion, so it reaches the host as the gRPC status and
// the response stays unfilled. Error diagnostics are different: they are part of a successful
// result and travel in the response with status OK.
grpc::Status Server::ValidateResourceConfig(
    grpc::ServerContext* context, const ovplugin6::ValidateResourceConfig_Request* request,
    ovplugin6::ValidateResourceConfig_Response* response) {
  const auto& wire = Or(request);
  Call call(*this, context, "ValidateResourceConfig", TypeField::kResource, wire.type_name());
  ovprotov6::ValidateResourceConfigRequest record = fromproto::ValidateResourceConfigRequest(wire);
  call.RequestData("Config", record.Config);
  // This context is for the downstream call, while the handler keeps using call.ctx() for its own
  // records. The two are not interchangeable: what a provider logs through ctx goes to the
  // provider's logger and lacks the protocol version field.
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream_->ValidateResourceConfig(ctx, record);
  // The result holds either a response or an error, so each dereference below depends on this
  // early return.
  if (!result.ok()) return call.DownstreamError(result.error());
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  toproto::ValidateResourceConfigResponse(*result, response);
  return grpc::Status::OK;
}

// TypeField::kDataSource puts the type name in the data source field of the log records instead of
// the resource field. A wrong value here would not change the answer, but the call's records would
// be filed under the wrong kind of type.
grpc::Status Server::ValidateDataResourceConfig(
    grpc::ServerContext* context, const ovplugin6::ValidateDataResourceConfig_Request* request,
    ovplugin6::ValidateDataResourceConfig_Response* response) {
  const auto& wire = Or(request);
  Call call(*this, context, "ValidateDataResourceConfig", TypeField::kDataSource, wire.type_name());
  ovprotov6::ValidateDataResourceConfigRequest record =
      fromproto::ValidateDataResourceConfigRequest(wire);
  call.RequestData("Config", record.Config);
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream_->ValidateDataResourceConfig(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  toproto::ValidateDataResourceConfigResponse(*result, response);
  return grpc::Status::OK;
}

// Nothing from the request is passed to RequestData here; the old state reaches downstream inside
// the record. The upgraded state is passed to ResponseData once downstream has succeeded.
grpc::Status Server::UpgradeResourceState(grpc::ServerContext* context,
                                          const ovplugin6::UpgradeResourceState_Request* request,
                                          ovplugin6::UpgradeResourceState_Response* response) {
  const auto& wire = Or(request);
  Call call(*this, context, "UpgradeResourceState", TypeField::kResource, wire.type_name());
  ovprotov6::UpgradeResourceStateRequest record = fromproto::UpgradeResourceStateRequest(wire);
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream_->UpgradeResourceState(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  call.ResponseData("UpgradedState", result->UpgradedState);
  toproto::UpgradeResourceStateResponse(*result, response);
  return grpc::Status::OK;
}

grpc::Status Server::ReadResource(grpc::ServerContext* context,
                                  const ovplugin6::ReadResource_Request* request,
                                  ovplugin6::ReadResource_Response* response) {
  const auto& wire = Or(request);
  Call call(*this, context, "ReadResource", TypeField::kResource, wire.type_name());
  ovprotov6::ReadResourceRequest record = fromproto::ReadResourceRequest(wire);
  // Capabilities are logged before the downstream call, so the record exists even if that call
  // fails. A request without them produces a record saying that none were announced.
  LogClientCapabilities(call.ctx(), record.ClientCapabilities);
  call.RequestData("CurrentState", record.CurrentState);
  call.RequestData("ProviderMeta", record.ProviderMeta);
  call.RequestPrivateData("Private", record.Private);
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream_->ReadResource(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  call.ResponseData("NewState", result->NewState);
  call.ResponsePrivateData("Private", result->Private);
  // This has to come before the toproto conversion, because it may append an error to
  // result->Diagnostics that the host must receive. It also comes after the diagnostics were
  // counted, so the counts cover downstream's own entries. For example, one warning plus a
  // deferral that the host did not permit is logged as 0 errors and 1 warning, but the response
  // carries 2 diagnostics.
  CheckDeferral(call.ctx(), result->Deferred, DeferralAllowed(record.ClientCapabilities),
                result->Diagnostics);
  toproto::ReadResourceResponse(*result, response);
  return grpc::Status::OK;
}

grpc::Status Server::PlanResourceChange(grpc::ServerContext* context,
                                        const ovplugin6::PlanResourceChange_Request* request,
                                        ovplugin6::PlanResourceChange_Response* response) {
  const auto& wire = Or(request);
  Call call(*this, context, "PlanResourceChange", TypeField::kResource, wire.type_name());
  // The record must stay intact across the downstream call, since its capabilities are read again
  // for the deferral check at the end.
  ovprotov6::PlanResourceChangeRequest record = fromproto::PlanResourceChangeRequest(wire);
  LogClientCapabilities(call.ctx(), record.ClientCapabilities);
  call.RequestData("Config", record.Config);
  call.RequestData("PriorState", record.PriorState);
  call.RequestData("ProposedNewState", record.ProposedNewState);
  call.RequestData("ProviderMeta", record.ProviderMeta);
  call.RequestPrivateData("PriorPrivate", record.PriorPrivate);
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream_->PlanResourceChange(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  call.ResponseData("PlannedState", result->PlannedState);
  call.ResponsePrivateData("PlannedPrivate", result->PlannedPrivate);
  // A deferral without permission does not fail the RPC. The planned state and the deferral still
  // go back with status OK, and the added error diagnostic tells the host what is wrong.
  CheckDeferral(call.ctx(), result->Deferred, DeferralAllowed(record.ClientCapabilities),
                result->Diagnostics);
  toproto::PlanResourceChangeResponse(*result, response);
  return grpc::Status::OK;
}

// Unlike planning, applying neither logs client capabilities nor checks for a deferral, so the
// diagnostics are converted just as downstream returned them.
grpc::Status Server::ApplyResourceChange(grpc::ServerContext* context,
                                         const ovplugin6::ApplyResourceChange_Request* request,
                                         ovplugin6::ApplyResourceChange_Response* response) {
  const auto& wire = Or(request);
  Call call(*this, context, "ApplyResourceChange", TypeField::kResource, wire.type_name());
  ovprotov6::ApplyResourceChangeRequest record = fromproto::ApplyResourceChangeRequest(wire);
  call.RequestData("Config", record.Config);
  call.RequestData("PlannedState", record.PlannedState);
  call.RequestData("PriorState", record.PriorState);
  call.RequestData("ProviderMeta", record.ProviderMeta);
  call.RequestPrivateData("PlannedPrivate", record.PlannedPrivate);
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream_->ApplyResourceChange(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  // Error diagnostics do not cut the handler short. NewState and Private are still logged and
  // converted, so a partly applied change can report both its errors and the state it reached.
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  call.ResponseData("NewState", result->NewState);
  call.ResponsePrivateData("Private", result->Private);
  toproto::ApplyResourceChangeResponse(*result, response);
  return grpc::Status::OK;
}

grpc::Status Server::ImportResourceState(grpc::ServerContext* context,
                                         const ovplugin6::ImportResourceState_Request* request,
                                         ovplugin6::ImportResourceState_Response* response) {
  const auto& wire = Or(request);
  Call call(*this, context, "ImportResourceState", TypeField::kResource, wire.type_name());
  ovprotov6::ImportResourceStateRequest record = fromproto::ImportResourceStateRequest(wire);
  LogClientCapabilities(call.ctx(), record.ClientCapabilities);
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream_->ImportResourceState(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  // One import can yield several resources, and each has its state and private data logged in turn
  // under the same field names. The third argument names the nested message they belong to. An
  // empty list logs nothing here and still produces a normal response.
  for (const ovprotov6::ImportedResource& imported : result->ImportedResources) {
    call.ResponseData("State", imported.State, "Response_ImportedResource");
    call.ResponsePrivateData("Private", imported.Private, "Response_ImportedResource");
  }
  CheckDeferral(call.ctx(), result->Deferred, DeferralAllowed(record.ClientCapabilities),
                result->Diagnostics);
  toproto::ImportResourceStateResponse(*result, response);
  return grpc::Status::OK;
}

// The source type is not given to the Call. Moving state from old_thing to zestor_thing is
// therefore logged with zestor_thing as the resource type.
grpc::Status Server::MoveResourceState(grpc::ServerContext* context,
                                       const ovplugin6::MoveResourceState_Request* request,
                                       ovplugin6::MoveResourceState_Response* response) {
  const auto& wire = Or(request);
  // The call is about the resource type the state moves to.
  Call call(*this, context, "MoveResourceState", TypeField::kResource, wire.target_type_name());
  ovprotov6::MoveResourceStateRequest record = fromproto::MoveResourceStateRequest(wire);
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream_->MoveResourceState(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  call.ResponseData("TargetState", result->TargetState);
  toproto::MoveResourceStateResponse(*result, response);
  return grpc::Status::OK;
}

grpc::Status Server::ReadDataSource(grpc::ServerContext* context,
                                    const ovplugin6::ReadDataSource_Request* request,
                                    ovplugin6::ReadDataSource_Response* response) {
  const auto& wire = Or(request);
  Call call(*this, context, "ReadDataSource", TypeField::kDataSource, wire.type_name());
  ovprotov6::ReadDataSourceRequest record = fromproto::ReadDataSourceRequest(wire);
  LogClientCapabilities(call.ctx(), record.ClientCapabilities);
  call.RequestData("Config", record.Config);
  call.RequestData("ProviderMeta", record.ProviderMeta);
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream_->ReadDataSource(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  call.ResponseData("State", result->State);
  // As for managed resources, the check sits between logging and conversion so that an appended
  // diagnostic reaches the host. The state read by downstream is returned either way.
  CheckDeferral(call.ctx(), result->Deferred, DeferralAllowed(record.ClientCapabilities),
                result->Diagnostics);
  toproto::ReadDataSourceResponse(*result, response);
  return grpc::Status::OK;
}

}  // namespace ov6server
