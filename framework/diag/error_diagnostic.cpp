/*
 * Compares and creates plain error diagnostics.
 */
#include "framework/diag/error_diagnostic.h"

#include <memory>

namespace diag {

bool ErrorDiagnostic::Equal(const Diagnostic& other) const {
  // Null for another class, including an error wrapped with a path, so equal texts alone are not
  // enough.
  const auto* theirs = dynamic_cast<const ErrorDiagnostic*>(&other);
  return theirs != nullptr && theirs->summary_ == summary_ && theirs->detail_ == detail_;
}

DiagnosticPtr NewErrorDiagnostic(std::string summary, std::string detail) {
  return std::make_shared<const ErrorDiagnostic>(std::move(summary), std::move(detail));
}

}  // namespace diag
