// ProviderWithValidateConfig: a provider that also validates its
// configuration in code.
#pragma once

#include "common/context.h"
#include "framework/provider/provider.h"
#include "framework/provider/validate_config.h"

namespace provider {

class ProviderWithValidateConfig : public virtual Provider {
 public:
  virtual void ValidateConfig(const zestor::Context& ctx, const ValidateConfigRequest& request,
                              ValidateConfigResponse* response) const = 0;
};

}  // namespace provider
