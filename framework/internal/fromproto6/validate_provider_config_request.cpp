/*
 * Decodes the configuration of a validation request against the given schema and wraps the result
 * for the framework server; the decoding's diagnostics travel beside it.
 */
#include "framework/internal/fromproto6/validate_provider_config_request.h"

#include "framework/internal/fromproto6/config.h"

namespace fromproto6 {

std::pair<fwserver::ValidateProviderConfigRequest, diag::Diagnostics> ValidateProviderConfigRequest(
    const zestor::Context& ctx, const ovprotov6::ValidateProviderConfigRequest& request,
    const schema::Schema* schema) {
  auto [config, diagnostics] = Config(ctx, request.Config, schema);
  // Decoding errors do not stop the request from being returned, so the caller must look at the
  // diagnostics too.
  return {fwserver::ValidateProviderConfigRequest{.Config = std::move(config)},
          std::move(diagnostics)};
}

}  // namespace fromproto6
