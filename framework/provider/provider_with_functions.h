// ProviderWithFunctions: a provider that also offers provider-defined
// functions.
#pragma once

#include <vector>

#include "common/context.h"
#include "framework/function/function.h"
#include "framework/provider/provider.h"

namespace provider {

class ProviderWithFunctions : public virtual Provider {
 public:
  // One factory per function; each call of a factory makes a fresh object.
  virtual std::vector<function::FunctionFactory> Functions(const zestor::Context& ctx) const = 0;
};

}  // namespace provider
