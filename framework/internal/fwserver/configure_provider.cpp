/*
 * Passes the configuration request to the provider and keeps what it hands back for later
 * requests. The stored values are the deferral and the three configure data objects, which the
 * server's getters read under the same mutex.
 */
#include "framework/internal/fwserver/server.h"
#include "framework/internal/logging/framework_context.h"

namespace fwserver {

void Server::ConfigureProvider(const zestor::Context& ctx,
                               const provider::ConfigureRequest* request,
                               provider::ConfigureResponse* response) {
  if (response == nullptr) return;
  const provider::ConfigureRequest empty_request;
  const provider::ConfigureRequest& effective = request != nullptr ? *request : empty_request;

  framework_logging::FrameworkTrace(ctx, "Calling provider defined Provider Configure");
  provider_->Configure(ctx, effective, response);
  framework_logging::FrameworkTrace(ctx, "Called provider defined Provider Configure");

  // A deferral that the request did not allow is refused before anything is stored, so the values
  // of an earlier configuration stay in place.
  if (response->Deferred && !effective.ClientCapabilities.DeferralAllowed) {
    response->Diagnostics.AddError(
        "Invalid Deferred Provider Response",
        "Provider configured a deferred response for all resources and data sources but the "
        "Orvane request did not indicate support for deferred actions. This is an issue with "
        "the provider and should be reported to the provider developers.");
    return;
  }
  if (response->Deferred) {
    framework_logging::FrameworkDebug(
        ctx,
        "Provider has configured a deferred response, all associated resources and data sources "
        "will automatically return a deferred response.");
  }

  // The lock is taken only now, after the provider's Configure has returned, so getters never wait
  // for provider code. One lock spans the four assignments, so no getter runs between them.
  std::lock_guard lock(configure_data_mutex_);
  deferred_ = response->Deferred;
  data_source_configure_data_ = response->DataSourceData;
  resource_configure_data_ = response->ResourceData;
  ephemeral_resource_configure_data_ = response->EphemeralResourceData;
}

}  // namespace fwserver
