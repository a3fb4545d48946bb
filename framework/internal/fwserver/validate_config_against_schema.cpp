/*
 * Turns a non-empty deprecation message of the configuration's schema into one warning, and never
 * adds an error.
 */
#include "framework/internal/fwserver/validate_config_against_schema.h"

namespace fwserver {

diag::Diagnostics ValidateConfigAgainstSchema(const zestor::Context&, const ovsdk::Config& config) {
  diag::Diagnostics diagnostics;
  if (!config.Schema.DeprecationMessage.empty()) {
    diagnostics.AddWarning("Deprecated", config.Schema.DeprecationMessage);
  }
  return diagnostics;
}

}  // namespace fwserver
