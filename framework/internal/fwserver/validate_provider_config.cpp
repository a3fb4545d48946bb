/*
 * Collects the diagnostics of up to three checks into one response: the provider's config
 * validators, its own ValidateConfig, then the check against the schema. The first two are
 * optional interfaces found by dynamic_cast on the provider. An error in one check does not stop
 * those after it.
 */
#include "framework/internal/fwserver/validate_provider_config.h"

#include "framework/internal/fwserver/server.h"
#include "framework/internal/fwserver/validate_config_against_schema.h"
#include "framework/internal/logging/framework_context.h"
#include "framework/provider/provider_with_config_validators.h"
#include "framework/provider/provider_with_validate_config.h"

namespace fwserver {

using framework_logging::FrameworkTrace;

void Server::ValidateProviderConfig(const zestor::Context& ctx,
                                    const ValidateProviderConfigRequest* request,
                                    ValidateProviderConfigResponse* response) {
  // Without a configuration the response is left untouched, so PreparedConfig is not set here.
  if (request == nullptr || !request->Config || response == nullptr) return;
  const provider::ValidateConfigRequest validate_request{.Config = *request->Config};

  if (const auto* with_validators =
          dynamic_cast<const provider::ProviderWithConfigValidators*>(provider_.get())) {
    FrameworkTrace(ctx, "Provider implements ProviderWithConfigValidators");
    for (const provider::ConfigValidatorPtr& validator : with_validators->ConfigValidators(ctx)) {
      if (validator == nullptr) continue;
      const std::string description = validator->Description(ctx);
      // Each validator gets a new response, so it cannot see or alter what earlier ones reported.
      provider::ValidateConfigResponse validator_response;
      FrameworkTrace(ctx, "Calling provider defined ConfigValidator", {"description", description});
      validator->ValidateProvider(ctx, validate_request, &validator_response);
      FrameworkTrace(ctx, "Called provider defined ConfigValidator", {"description", description});
      response->Diagnostics.Append(validator_response.Diagnostics);
    }
  }

  if (const auto* with_validate_config =
          dynamic_cast<const provider::ProviderWithValidateConfig*>(provider_.get())) {
    FrameworkTrace(ctx, "Provider implements ProviderWithValidateConfig");
    provider::ValidateConfigResponse validate_response;
    FrameworkTrace(ctx, "Calling provider defined Provider ValidateConfig");
    with_validate_config->ValidateConfig(ctx, validate_request, &validate_response);
    FrameworkTrace(ctx, "Called provider defined Provider ValidateConfig");
    response->Diagnostics.Append(validate_response.Diagnostics);
  }

  response->Diagnostics.Append(ValidateConfigAgainstSchema(ctx, *request->Config));
  // Set even when the checks reported errors, so a caller has to look at the diagnostics and not
  // at whether a configuration is present.
  response->PreparedConfig = request->Config;
}

}  // namespace fwserver
