/*
 * Compares and creates plain warning diagnostics.
 */
#include "framework/diag/warning_diagnostic.h"

#include <memory>

namespace diag {

bool WarningDiagnostic::Equal(const Diagnostic& other) const {
  // An ErrorDiagnostic with identical texts fails this cast, so the two never compare equal here.
  const auto* theirs = dynamic_cast<const WarningDiagnostic*>(&other);
  return theirs != nullptr && theirs->summary_ == summary_ && theirs->detail_ == detail_;
}

DiagnosticPtr NewWarningDiagnostic(std::string summary, std::string detail) {
  return std::make_shared<const WarningDiagnostic>(std::move(summary), std::move(detail));
}

}  // namespace diag
