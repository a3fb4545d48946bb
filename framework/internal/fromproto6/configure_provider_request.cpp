/*
 * Builds the provider's configure request from the protocol's, delegating the configuration to
 * Config and passing its diagnostics on.
 */
#include "framework/internal/fromproto6/configure_provider_request.h"

#include <optional>

#include "framework/internal/fromproto6/config.h"

namespace fromproto6 {

std::pair<provider::ConfigureRequest, diag::Diagnostics> ConfigureProviderRequest(
    const zestor::Context& ctx, const ovprotov6::ConfigureProviderRequest& request,
    const schema::Schema* schema) {
  provider::ConfigureRequest out;
  out.OrvaneVersion = request.OrvaneVersion;
  out.ClientCapabilities.DeferralAllowed =
      request.ClientCapabilities.has_value() && request.ClientCapabilities->DeferralAllowed;
  auto [config, diagnostics] = Config(ctx, request.Config, schema);
  // When decoding fails, config is empty and out.Config keeps its default, yet the version and
  // capability are still returned beside the diagnostics.
  if (config) out.Config = std::move(*config);
  return {std::move(out), std::move(diagnostics)};
}

}  // namespace fromproto6
