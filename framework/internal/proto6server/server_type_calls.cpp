// The resource, data-source and ephemeral-resource calls. Each looks its type
// up first; for a provider that declares none, that lookup's "not found"
// error is the whole answer.
#include <string>
#include <string_view>

#include "common/text.h"
#include "framework/internal/proto6server/call_context.h"
#include "framework/internal/proto6server/server.h"
#include "framework/internal/toproto6/diagnostics.h"

namespace proto6server {
namespace {

// A found type whose calls this framework cannot serve: it implements no
// resource, data-source or ephemeral-resource machinery.
void AddUnsupported(diag::Diagnostics* diagnostics, std::string_view kind,
                    std::string_view type_name, std::string_view rpc) {
  // The detail is built from the arguments: kind "resource" with rpc "ReadResource" gives text
  // that opens with "The provider declares the resource type" and then names the ReadResource
  // call. The two views are copied into std::string because, before C++26, operator+ does not join
  // a string with a string_view.
  diagnostics->AddError(
      "Provider Call Not Supported",
      "The provider declares the " + std::string(kind) + " type " + zestor::Quote(type_name) +
          ", but the framework serving it does not implement the " + std::string(rpc) +
          " call. This is always an issue with the provider and should be reported to the "
          "provider developers.");
}

}  // namespace

// The answer depends on the type name; the request's state and config never reach this function.
// The rpc name goes into the error text and has no effect on the lookup.
ovprotov6::Diagnostics Server::ResourceCall(const zestor::Context& ctx, std::string_view type_name,
                                            std::string_view rpc) {
  // The binding gives a local list that can still be changed, so whatever the lookup reported
  // stays in it and the next line can append. Starting a fresh list here would drop the lookup's
  // own error.
  auto [resource, diagnostics] = framework_server_.Resource(ctx, type_name);
  // With a null pointer the lookup has already explained the failure, so adding here as well would
  // give the host two errors for one cause.
  if (resource != nullptr) AddUnsupported(&diagnostics, "resource", type_name, rpc);
  // Conversion comes last because AddUnsupported appends to the framework's diag type, while the
  // response carries the protocol's own type.
  return toproto6::Diagnostics(ctx, diagnostics);
}

// Same steps as ResourceCall, but against the data-source lookup. The lookup used decides the
// error: zestor_thing gets "Resource Type Not Found" from one and "Data Source Type Not Found"
// from the other.
ovprotov6::Diagnostics Server::DataSourceCall(const zestor::Context& ctx,
                                              std::string_view type_name, std::string_view rpc) {
  auto [data_source, diagnostics] = framework_server_.DataSource(ctx, type_name);
  if (data_source != nullptr) AddUnsupported(&diagnostics, "data source", type_name, rpc);
  return toproto6::Diagnostics(ctx, diagnostics);
}

// Nothing is remembered here between calls, so a renew or a close is answered from its own type
// name and does not depend on an earlier open.
ovprotov6::Diagnostics Server::EphemeralResourceCall(const zestor::Context& ctx,
                                                     std::string_view type_name,
                                                     std::string_view rpc) {
  auto [ephemeral, diagnostics] = framework_server_.EphemeralResource(ctx, type_name);
  if (ephemeral != nullptr) AddUnsupported(&diagnostics, "ephemeral resource", type_name, rpc);
  return toproto6::Diagnostics(ctx, diagnostics);
}

// A refused apply is still a successful call at the Result level: the reason travels in
// Diagnostics. The other handlers below work the same way, so a caller has to read Diagnostics and
// not just ok().
zestor::Result<ovprotov6::ApplyResourceChangeResponse> Server::ApplyResourceChange(
    const zestor::Context& ctx, const ovprotov6::ApplyResourceChangeRequest& request) {
  // A named local, so it lives until the handler returns: a stop can cancel the call during that
  // time, and its entry goes away at the end. It has to exist before the lookup, which runs on its
  // context.
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  ovprotov6::ApplyResourceChangeResponse response;
  // Passes call.ctx() and not ctx, because a stop cancels the derived context and work holding the
  // caller's would miss it. The rpc name is typed by hand and must match the method, or the error
  // would name another call.
  response.Diagnostics = ResourceCall(call.ctx(), request.TypeName, "ApplyResourceChange");
  return response;
}

zestor::Result<ovprotov6::ImportResourceStateResponse> Server::ImportResourceState(
    const zestor::Context& ctx, const ovprotov6::ImportResourceStateRequest& request) {
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  ovprotov6::ImportResourceStateResponse response;
  response.Diagnostics = ResourceCall(call.ctx(), request.TypeName, "ImportResourceState");
  return response;
}

zestor::Result<ovprotov6::MoveResourceStateResponse> Server::MoveResourceState(
    const zestor::Context& ctx, const ovprotov6::MoveResourceStateRequest& request) {
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  ovprotov6::MoveResourceStateResponse response;
  // A move is looked up by the type it moves to, so the source type plays no part in the answer.
  response.Diagnostics = ResourceCall(call.ctx(), request.TargetTypeName, "MoveResourceState");
  return response;
}

zestor::Result<ovprotov6::PlanResourceChangeResponse> Server::PlanResourceChange(
    const zestor::Context& ctx, const ovprotov6::PlanResourceChangeRequest& request) {
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  ovprotov6::PlanResourceChangeResponse response;
  response.Diagnostics = ResourceCall(call.ctx(), request.TypeName, "PlanResourceChange");
  return response;
}

zestor::Result<ovprotov6::ReadResourceResponse> Server::ReadResource(
    const zestor::Context& ctx, const ovprotov6::ReadResourceRequest& request) {
  // Handlers may run on several threads at once, as the stop tests do with this one: call and
  // response belong to one invocation, while context_cancels_ is shared between them.
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  ovprotov6::ReadResourceResponse response;
  response.Diagnostics = ResourceCall(call.ctx(), request.TypeName, "ReadResource");
  return response;
}

zestor::Result<ovprotov6::UpgradeResourceStateResponse> Server::UpgradeResourceState(
    const zestor::Context& ctx, const ovprotov6::UpgradeResourceStateRequest& request) {
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  ovprotov6::UpgradeResourceStateResponse response;
  // The stored state is not decoded, so its content cannot change the answer.
  response.Diagnostics = ResourceCall(call.ctx(), request.TypeName, "UpgradeResourceState");
  return response;
}

zestor::Result<ovprotov6::ValidateResourceConfigResponse> Server::ValidateResourceConfig(
    const zestor::Context& ctx, const ovprotov6::ValidateResourceConfigRequest& request) {
  // Validating a resource is stoppable, unlike ValidateProviderConfig, which the stop tests show
  // running on through a stop.
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  ovprotov6::ValidateResourceConfigResponse response;
  response.Diagnostics = ResourceCall(call.ctx(), request.TypeName, "ValidateResourceConfig");
  return response;
}

zestor::Result<ovprotov6::ReadDataSourceResponse> Server::ReadDataSource(
    const zestor::Context& ctx, const ovprotov6::ReadDataSourceRequest& request) {
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  ovprotov6::ReadDataSourceResponse response;
  response.Diagnostics = DataSourceCall(call.ctx(), request.TypeName, "ReadDataSource");
  return response;
}

zestor::Result<ovprotov6::ValidateDataResourceConfigResponse> Server::ValidateDataResourceConfig(
    const zestor::Context& ctx, const ovprotov6::ValidateDataResourceConfigRequest& request) {
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  ovprotov6::ValidateDataResourceConfigResponse response;
  // Despite "DataResource" in the call's name, this goes to the data-source lookup, so an
  // undeclared type is reported as a missing data source.
  response.Diagnostics = DataSourceCall(call.ctx(), request.TypeName, "ValidateDataResourceConfig");
  return response;
}

zestor::Result<ovprotov6::OpenEphemeralResourceResponse> Server::OpenEphemeralResource(
    const zestor::Context& ctx, const ovprotov6::OpenEphemeralResourceRequest& request) {
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  ovprotov6::OpenEphemeralResourceResponse response;
  response.Diagnostics =
      EphemeralResourceCall(call.ctx(), request.TypeName, "OpenEphemeralResource");
  return response;
}

zestor::Result<ovprotov6::RenewEphemeralResourceResponse> Server::RenewEphemeralResource(
    const zestor::Context& ctx, const ovprotov6::RenewEphemeralResourceRequest& request) {
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  ovprotov6::RenewEphemeralResourceResponse response;
  response.Diagnostics =
      EphemeralResourceCall(call.ctx(), request.TypeName, "RenewEphemeralResource");
  return response;
}

zestor::Result<ovprotov6::CloseEphemeralResourceResponse> Server::CloseEphemeralResource(
    const zestor::Context& ctx, const ovprotov6::CloseEphemeralResourceRequest& request) {
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  ovprotov6::CloseEphemeralResourceResponse response;
  // A close goes through the same lookup as an open, so an undeclared type gets a "not found"
  // error here too, not a silent success.
  response.Diagnostics =
      EphemeralResourceCall(call.ctx(), request.TypeName, "CloseEphemeralResource");
  return response;
}

zestor::Result<ovprotov6::ValidateEphemeralResourceConfigResponse>
Server::ValidateEphemeralResourceConfig(
    const zestor::Context& ctx, const ovprotov6::ValidateEphemeralResourceConfigRequest& request) {
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  ovprotov6::ValidateEphemeralResourceConfigResponse response;
  response.Diagnostics =
      EphemeralResourceCall(call.ctx(), request.TypeName, "ValidateEphemeralResourceConfig");
  return response;
}

}  // namespace proto6server
