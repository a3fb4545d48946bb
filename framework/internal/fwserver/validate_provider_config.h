// ValidateProviderConfig: the provider's own checks of its configuration.
#pragma once

#include <optional>

#include "framework/diag/diagnostics.h"
#include "framework/provider/config.h"

namespace fwserver {

struct ValidateProviderConfigRequest {
  // Absent when the host sent no configuration.
  std::optional<ovsdk::Config> Config;
};

struct ValidateProviderConfigResponse {
  // The request's configuration, unchanged.
  std::optional<ovsdk::Config> PreparedConfig;
  diag::Diagnostics Diagnostics;
};

}  // namespace fwserver
