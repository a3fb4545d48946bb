// ProviderWithConfigValidators: a provider that also declares checks of its
// whole configuration.
#pragma once

#include <vector>

#include "common/context.h"
#include "framework/provider/config_validator.h"
#include "framework/provider/provider.h"

namespace provider {

class ProviderWithConfigValidators : public virtual Provider {
 public:
  // Run in list order; null entries are skipped.
  virtual std::vector<ConfigValidatorPtr> ConfigValidators(const zestor::Context& ctx) const = 0;
};

}  // namespace provider
