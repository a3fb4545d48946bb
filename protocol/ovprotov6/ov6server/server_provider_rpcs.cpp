// The provider-level handlers: metadata, schemas, provider configuration,
// functions and stop.
#include <utility>

#include "logging/value.h"
#include "protocol/internal/logging/protocol_context.h"
#include "protocol/ovprotov6/ov6server/fromproto.h"
#include "protocol/ovprotov6/ov6server/response_logging.h"
#include "protocol/ovprotov6/ov6server/server_call.h"
#include "protocol/ovprotov6/ov6server/toproto.h"

namespace ov6server {
namespace {

namespace pl = protocol_logging;

}  // namespace

// Shows the order that the handlers below follow: open the Call, convert the request, call
// downstream, log, convert the response. A failed result becomes the gRPC status and leaves
// `response` unfilled, while diagnostics travel inside a response whose status is OK.
grpc::Status Server::GetMetadata(grpc::ServerContext* context,
                                 const ovplugin6::GetMetadata_Request* request,
                                 ovplugin6::GetMetadata_Response* response) {
  // Declared first so that it outlives every other local: "Served request" is logged after the
  // response has been converted.
  Call call(*this, context, "GetMetadata", TypeField::kNone, "");
  ovprotov6::GetMetadataRequest record = fromproto::GetMetadataRequest(Or(request));
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream_->GetMetadata(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  // Uses call.ctx(), which since SendingDownstream carries the request's start time.
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  LogServerCapabilities(call.ctx(), result->ServerCapabilities);
  toproto::GetMetadataResponse(*result, response);
  return grpc::Status::OK;
}

grpc::Status Server::GetProviderSchema(grpc::ServerContext* context,
                                       const ovplugin6::GetProviderSchema_Request* request,
                                       ovplugin6::GetProviderSchema_Response* response) {
  Call call(*this, context, "GetProviderSchema", TypeField::kNone, "");
  ovprotov6::GetProviderSchemaRequest record = fromproto::GetProviderSchemaRequest(Or(request));
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream_->GetProviderSchema(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  LogServerCapabilities(call.ctx(), result->ServerCapabilities);
  toproto::GetProviderSchemaResponse(*result, response);
  return grpc::Status::OK;
}

// With stoppable false the Call holds a null stop queue, so a stop during validation leaves this
// context running. The host's deadline still applies to it.
grpc::Status Server::ValidateProviderConfig(
    grpc::ServerContext* context, const ovplugin6::ValidateProviderConfig_Request* request,
    ovplugin6::ValidateProviderConfig_Response* response) {
  // Never cancelled by StopProvider.
  Call call(*this, context, "ValidateProviderConfig", TypeField::kNone, "", /*stoppable=*/false);
  ovprotov6::ValidateProviderConfigRequest record =
      fromproto::ValidateProviderConfigRequest(Or(request));
  // Handed to the data writer before the downstream runs, so the config is not lost when the
  // downstream fails.
  call.RequestData("Config", record.Config);
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream_->ValidateProviderConfig(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  toproto::ValidateProviderConfigResponse(*result, response);
  return grpc::Status::OK;
}

grpc::Status Server::ConfigureProvider(grpc::ServerContext* context,
                                       const ovplugin6::ConfigureProvider_Request* request,
                                       ovplugin6::ConfigureProvider_Response* response) {
  // Stoppable by default, unlike validation: a StopProvider that arrives while the downstream is
  // still configuring cancels this context.
  Call call(*this, context, "ConfigureProvider", TypeField::kNone, "");
  ovprotov6::ConfigureProviderRequest record = fromproto::ConfigureProviderRequest(Or(request));
  LogClientCapabilities(call.ctx(), record.ClientCapabilities);
  call.RequestData("Config", record.Config);
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream_->ConfigureProvider(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  toproto::ConfigureProviderResponse(*result, response);
  return grpc::Status::OK;
}

grpc::Status Server::GetFunctions(grpc::ServerContext* context,
                                  const ovplugin6::GetFunctions_Request* request,
                                  ovplugin6::GetFunctions_Response* response) {
  Call call(*this, context, "GetFunctions", TypeField::kNone, "");
  ovprotov6::GetFunctionsRequest record = fromproto::GetFunctionsRequest(Or(request));
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream_->GetFunctions(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  toproto::GetFunctionsResponse(*result, response);
  return grpc::Status::OK;
}

grpc::Status Server::CallFunction(grpc::ServerContext* context,
                                  const ovplugin6::CallFunction_Request* request,
                                  ovplugin6::CallFunction_Response* response) {
  Call call(*this, context, "CallFunction", TypeField::kNone, "");
  // The message is this call's own and is not read again after the handler:
  // its arguments are taken over instead of copied (they may be hundreds of
  // megabytes).
  ovplugin6::CallFunction_Request taken;
  // The swap leaves the caller's message with the empty contents of `taken`, so nothing below may
  // read `request`. A null request leaves `taken` empty, the same reading that Or gives the other
  // handlers.
  if (request != nullptr) taken.Swap(const_cast<ovplugin6::CallFunction_Request*>(request));
  ovprotov6::CallFunctionRequest record = fromproto::CallFunctionRequest(std::move(taken));
  // The position is part of the field name: two arguments are written as Arguments_0 and
  // Arguments_1, and an empty list writes nothing.
  for (size_t i = 0; i < record.Arguments.size(); ++i) {
    call.RequestData("Arguments_" + std::to_string(i), record.Arguments[i]);
  }
  zestor::Context ctx = call.SendingDownstream();
  // The record is passed without being moved, because its arguments are needed again for the
  // response log.
  auto result = downstream_->CallFunction(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  // An error of the function itself arrives in result->Error and goes back in a response with
  // status OK. Only a failure of the call, caught above, becomes a gRPC error status.
  LogFunctionResponse(call.ctx(), result->Error, record.Arguments);
  call.ResponseData("Result", result->Result);
  toproto::CallFunctionResponse(*result, response);
  return grpc::Status::OK;
}

// The downstream is asked to stop first, while the contexts of the calls in flight and of this
// call are still live; the cancellation follows once it has answered.
grpc::Status Server::StopProvider(grpc::ServerContext* context,
                                  const ovplugin6::StopProvider_Request* request,
                                  ovplugin6::StopProvider_Response* response) {
  Call call(*this, context, "StopProvider", TypeField::kNone, "");
  ovprotov6::StopProviderRequest record = fromproto::StopProviderRequest(Or(request));
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream_->StopProvider(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  // This handler takes no diagnostics from the result, so the response is logged with an empty
  // list.
  LogDiagnosticsResponse(call.ctx(), {});

  pl::ProtocolTrace(call.ctx(), "Closing all our contexts");
  // This call is stoppable too, so its own context is cancelled here along with the others. The
  // downstream has already returned by then, and what remains is logging and converting the
  // result.
  stop_.Stop();
  pl::ProtocolTrace(call.ctx(), "Closed all our contexts");

  toproto::StopProviderResponse(*result, response);
  return grpc::Status::OK;
}

// Opens no Call, so there is no host deadline and none of the request traces, and the downstream
// gets the background context. Unlike the handler, it goes on to cancel the calls even when the
// downstream returns an error.
void Server::CancelCallsInFlight() {
  // No one reads the downstream's answer; its stop is what counts.
  (void)downstream_->StopProvider(zestor::Context::Background(), ovprotov6::StopProviderRequest{});
  // Comes second, as in StopProvider, so the downstream hears of the stop before its running calls
  // see their contexts cancelled.
  stop_.Stop();
}

}  // namespace ov6server
