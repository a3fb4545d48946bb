// The ephemeral-resource handlers. A downstream without the ephemeral-resource
// operations gets a fixed "not implemented" diagnostic for each of them.
#include <string>

#include "protocol/internal/logging/protocol_context.h"
#include "protocol/ovprotov6/ov6server/fromproto.h"
#include "protocol/ovprotov6/ov6server/response_logging.h"
#include "protocol/ovprotov6/ov6server/server_call.h"
#include "protocol/ovprotov6/ov6server/toproto.h"

namespace ov6server {
namespace {

namespace pl = protocol_logging;

// Logs the missing operation and gives the one diagnostic of the answer.
ovprotov6::Diagnostics NotImplemented(const zestor::Context& ctx, std::string_view rpc,
                                      std::string_view summary) {
  // Logged at error level because the RPC itself ends with an OK status: the gap shows in the log
  // and in the answer's diagnostics, not as a gRPC error.
  pl::ProtocolError(ctx, "ProviderServer does not implement " + std::string(rpc));
  ovprotov6::Diagnostic diagnostic;
  diagnostic.Severity = ovprotov6::DiagnosticSeverity::kError;
  diagnostic.Summary = std::string(summary);
  diagnostic.Detail =
      "A " + std::string(rpc) +
      " call was received by the provider, however the provider does not implement the call. "
      "Either upgrade the provider to a version that implements ephemeral resource support or "
      "this is a bug in Orvane that should be reported to the Orvane maintainers.";
  // The braces build a list with exactly this one entry.
  return {diagnostic};
}

}  // namespace

// Sets the pattern for the handlers below: open the Call, check for ephemeral support, convert,
// call downstream, log, convert back. Only the steps that differ are explained further down.
grpc::Status Server::ValidateEphemeralResourceConfig(
    grpc::ServerContext* context, const ovplugin6::ValidateEphemeralResourceConfig_Request* request,
    ovplugin6::ValidateEphemeralResourceConfig_Response* response) {
  static constexpr std::string_view kRpc = "ValidateEphemeralResourceConfig";
  // Binds to the request itself, or to the shared default instance when the pointer is null, so no
  // message is copied and the type name below is then empty.
  const auto& wire = Or(request);
  // Opened before the support check, so an unsupported call also logs "Received request" and
  // "Served request" under its type name.
  Call call(*this, context, kRpc, TypeField::kEphemeralResource, wire.type_name());
  ovprotov6::ProviderServerWithEphemeralResources* downstream = EphemeralDownstream();
  // Returns before the request is converted, so this path writes no protocol data and never logs
  // "Sending request downstream".
  if (downstream == nullptr) {
    ovprotov6::ValidateEphemeralResourceConfigResponse answer;
    answer.Diagnostics = NotImplemented(
        call.ctx(), kRpc, "Provider Validate Ephemeral Resource Config Not Implemented");
    toproto::ValidateEphemeralResourceConfigResponse(answer, response);
    // OK although the operation is missing: the host gets the explanation as a diagnostic in a
    // normal response. A downstream error, by contrast, becomes the gRPC status.
    return grpc::Status::OK;
  }
  ovprotov6::ValidateEphemeralResourceConfigRequest record =
      fromproto::ValidateEphemeralResourceConfigRequest(wire);
  call.RequestData("Config", record.Config);
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream->ValidateEphemeralResourceConfig(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  // call.ctx() now equals `ctx`, since SendingDownstream stored the context it returned; the
  // record therefore includes the start time.
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  toproto::ValidateEphemeralResourceConfigResponse(*result, response);
  return grpc::Status::OK;
}

// The fullest of the four: it also logs the client's capabilities, writes the result as protocol
// data and checks a deferral against what the client allows.
grpc::Status Server::OpenEphemeralResource(grpc::ServerContext* context,
                                           const ovplugin6::OpenEphemeralResource_Request* request,
                                           ovplugin6::OpenEphemeralResource_Response* response) {
  static constexpr std::string_view kRpc = "OpenEphemeralResource";
  const auto& wire = Or(request);
  Call call(*this, context, kRpc, TypeField::kEphemeralResource, wire.type_name());
  ovprotov6::ProviderServerWithEphemeralResources* downstream = EphemeralDownstream();
  if (downstream == nullptr) {
    ovprotov6::OpenEphemeralResourceResponse answer;
    // The answer holds nothing but the diagnostic; its other fields keep their defaults.
    answer.Diagnostics =
        NotImplemented(call.ctx(), kRpc, "Provider Open Ephemeral Resource Not Implemented");
    toproto::OpenEphemeralResourceResponse(answer, response);
    return grpc::Status::OK;
  }
  ovprotov6::OpenEphemeralResourceRequest record = fromproto::OpenEphemeralResourceRequest(wire);
  // Reads the converted record, so it has to follow the conversion; it runs before the start time
  // is taken.
  LogClientCapabilities(call.ctx(), record.ClientCapabilities);
  call.RequestData("Config", record.Config);
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream->OpenEphemeralResource(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  // Written before the deferral check, so the file shows the result as downstream gave it.
  call.ResponseData("Result", result->Result);
  // The second argument is false when the client sent no capabilities at all, and equals
  // DeferralAllowed when it did. The check gets the response's own diagnostics and runs before the
  // conversion, so a diagnostic added there would reach the host, though the record logged above
  // would not count it.
  CheckDeferral(call.ctx(), result->Deferred,
                record.ClientCapabilities && record.ClientCapabilities->DeferralAllowed,
                result->Diagnostics);
  toproto::OpenEphemeralResourceResponse(*result, response);
  return grpc::Status::OK;
}

// Has no configuration to record, so nothing goes to protocol data files and the record passes
// straight from conversion to downstream.
grpc::Status Server::RenewEphemeralResource(
    grpc::ServerContext* context, const ovplugin6::RenewEphemeralResource_Request* request,
    ovplugin6::RenewEphemeralResource_Response* response) {
  static constexpr std::string_view kRpc = "RenewEphemeralResource";
  const auto& wire = Or(request);
  Call call(*this, context, kRpc, TypeField::kEphemeralResource, wire.type_name());
  ovprotov6::ProviderServerWithEphemeralResources* downstream = EphemeralDownstream();
  if (downstream == nullptr) {
    ovprotov6::RenewEphemeralResourceResponse answer;
    answer.Diagnostics =
        NotImplemented(call.ctx(), kRpc, "Provider Renew Ephemeral Resource Not Implemented");
    toproto::RenewEphemeralResourceResponse(answer, response);
    return grpc::Status::OK;
  }
  ovprotov6::RenewEphemeralResourceRequest record = fromproto::RenewEphemeralResourceRequest(wire);
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream->RenewEphemeralResource(ctx, record);
  // `result` has no value here, so this return must come before any use of result->.
  if (!result.ok()) return call.DownstreamError(result.error());
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  toproto::RenewEphemeralResourceResponse(*result, response);
  return grpc::Status::OK;
}

// Follows the same path as the renewal. The context ends when the handler returns, so downstream
// has to finish its cleanup within the call or use a context of its own.
grpc::Status Server::CloseEphemeralResource(
    grpc::ServerContext* context, const ovplugin6::CloseEphemeralResource_Request* request,
    ovplugin6::CloseEphemeralResource_Response* response) {
  static constexpr std::string_view kRpc = "CloseEphemeralResource";
  const auto& wire = Or(request);
  Call call(*this, context, kRpc, TypeField::kEphemeralResource, wire.type_name());
  ovprotov6::ProviderServerWithEphemeralResources* downstream = EphemeralDownstream();
  if (downstream == nullptr) {
    // Without the ephemeral interface nothing is closed; the host learns that from the diagnostic
    // alone.
    ovprotov6::CloseEphemeralResourceResponse answer;
    answer.Diagnostics =
        NotImplemented(call.ctx(), kRpc, "Provider Close Ephemeral Resource Not Implemented");
    toproto::CloseEphemeralResourceResponse(answer, response);
    return grpc::Status::OK;
  }
  ovprotov6::CloseEphemeralResourceRequest record = fromproto::CloseEphemeralResourceRequest(wire);
  zestor::Context ctx = call.SendingDownstream();
  auto result = downstream->CloseEphemeralResource(ctx, record);
  if (!result.ok()) return call.DownstreamError(result.error());
  // Diagnostics from downstream do not make the call fail: they are logged, converted and returned
  // with an OK status.
  LogDiagnosticsResponse(call.ctx(), result->Diagnostics);
  toproto::CloseEphemeralResourceResponse(*result, response);
  return grpc::Status::OK;
}

}  // namespace ov6server
