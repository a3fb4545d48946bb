/*
 * Turns a severity into display text, falling back to "Invalid" instead of stopping the process.
 */
#include "framework/diag/severity.h"

namespace diag {

std::string String(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "Error";
    case Severity::kWarning:
      return "Warning";
    default:
      return "Invalid";
  }
}

}  // namespace diag
