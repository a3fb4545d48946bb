/*
 * Attaches an attribute path to a diagnostic by wrapping it rather than changing it. Reads are
 * forwarded to the wrapped diagnostic, with fallbacks for a null one. The two attribute factories
 * build the inner diagnostic first and then hand it to WithPath.
 */
#include "framework/diag/with_path.h"

#include "framework/diag/error_diagnostic.h"
#include "framework/diag/warning_diagnostic.h"

namespace diag {

std::string withPath::Detail() const { return diagnostic_ ? diagnostic_->Detail() : std::string(); }

std::string withPath::Summary() const {
  return diagnostic_ ? diagnostic_->Summary() : std::string();
}

diag::Severity withPath::Severity() const {
  // kInvalid keeps a wrapper around nothing out of both Errors() and Warnings().
  return diagnostic_ ? diagnostic_->Severity() : Severity::kInvalid;
}

bool withPath::Equal(const Diagnostic& other) const {
  const auto* theirs = dynamic_cast<const withPath*>(&other);
  if (theirs == nullptr || !path_.Equal(theirs->path_)) return false;
  // With at least one side null, this yields true only when both are, and it guards the
  // dereference below.
  if (!diagnostic_ || !theirs->diagnostic_) return !diagnostic_ && !theirs->diagnostic_;
  return diagnostic_->Equal(*theirs->diagnostic_);
}

std::shared_ptr<const DiagnosticWithPath> WithPath(path::Path path, DiagnosticPtr diagnostic) {
  // The constructor takes the diagnostic first, so the arguments swap order here.
  return std::make_shared<const withPath>(std::move(diagnostic), std::move(path));
}

std::shared_ptr<const DiagnosticWithPath> NewAttributeErrorDiagnostic(path::Path path,
                                                                      std::string summary,
                                                                      std::string detail) {
  return WithPath(std::move(path), NewErrorDiagnostic(std::move(summary), std::move(detail)));
}

std::shared_ptr<const DiagnosticWithPath> NewAttributeWarningDiagnostic(path::Path path,
                                                                        std::string summary,
                                                                        std::string detail) {
  return WithPath(std::move(path), NewWarningDiagnostic(std::move(summary), std::move(detail)));
}

}  // namespace diag
