// The provider's Configure operation: the host's provider configuration in,
// data for the provider's resource, data-source and ephemeral types out.
#pragma once

#include <any>
#include <optional>
#include <string>

#include "framework/diag/diagnostics.h"
#include "framework/provider/config.h"
#include "framework/provider/deferred.h"

namespace provider {

struct ConfigureProviderClientCapabilities {
  // The host accepts a deferred answer.
  bool DeferralAllowed = false;
};

struct ConfigureRequest {
  // The host's version as it sent it.
  std::string OrvaneVersion;
  // Empty (no raw value, empty schema) when the host sent no configuration.
  ovsdk::Config Config;
  ConfigureProviderClientCapabilities ClientCapabilities;
};

struct ConfigureResponse {
  // Handed to the provider's data sources.
  std::any DataSourceData;
  diag::Diagnostics Diagnostics;
  // Handed to the provider's resources.
  std::any ResourceData;
  // Handed to the provider's ephemeral resources.
  std::any EphemeralResourceData;
  // Set to defer every resource and data source.
  std::optional<provider::Deferred> Deferred;
};

}  // namespace provider
