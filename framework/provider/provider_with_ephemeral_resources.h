// ProviderWithEphemeralResources: a provider that also offers ephemeral
// resource types.
#pragma once

#include <vector>

#include "common/context.h"
#include "framework/provider/ephemeral_resource.h"
#include "framework/provider/provider.h"

namespace provider {

class ProviderWithEphemeralResources : public virtual Provider {
 public:
  virtual std::vector<EphemeralResourceFactory> EphemeralResources(
      const zestor::Context& ctx) const = 0;
};

}  // namespace provider
