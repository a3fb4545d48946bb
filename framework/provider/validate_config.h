// Configuration validation requests, shared by ProviderWithValidateConfig and
// the validators of ProviderWithConfigValidators.
#pragma once

#include "framework/diag/diagnostics.h"
#include "framework/provider/config.h"

namespace provider {

struct ValidateConfigRequest {
  ovsdk::Config Config;
};

struct ValidateConfigResponse {
  diag::Diagnostics Diagnostics;
};

}  // namespace provider
