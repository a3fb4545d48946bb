// ConfigValidator: one declarative check of a whole provider configuration.
#pragma once

#include <memory>
#include <string>

#include "common/context.h"
#include "framework/provider/validate_config.h"

namespace provider {

class ConfigValidator {
 public:
  virtual ~ConfigValidator() = default;

  // Plain-text description of the check.
  virtual std::string Description(const zestor::Context& ctx) const = 0;
  virtual std::string MarkdownDescription(const zestor::Context& ctx) const = 0;
  // Appends the check's findings to response->Diagnostics.
  virtual void ValidateProvider(const zestor::Context& ctx, const ValidateConfigRequest& request,
                                ValidateConfigResponse* response) const = 0;
};

using ConfigValidatorPtr = std::shared_ptr<const ConfigValidator>;

}  // namespace provider
