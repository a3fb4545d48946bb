// withPath: a diagnostic wrapped with an attribute path. Severity, summary and
// detail are the wrapped diagnostic's. Equal to another withPath with an equal
// path whose wrapped diagnostic is equal to this one's by the wrapped
// diagnostic's own Equal (two absent wrapped diagnostics count as equal).
//
// Wrapping a diagnostic that already carries a path wraps it again: the outer
// path is the one Path reports.
#pragma once

#include <memory>
#include <string>

#include "framework/diag/diagnostic.h"
#include "framework/path/path.h"

namespace diag {

class withPath final : public DiagnosticWithPath {
 public:
  withPath(DiagnosticPtr diagnostic, path::Path path)
      : diagnostic_(std::move(diagnostic)), path_(std::move(path)) {}

  // Empty texts and invalid severity when nothing is wrapped.
  std::string Detail() const override;
  bool Equal(const Diagnostic& other) const override;
  path::Path Path() const override { return path_; }
  diag::Severity Severity() const override;
  std::string Summary() const override;

  // The wrapped diagnostic (may be null).
  const DiagnosticPtr& Wrapped() const { return diagnostic_; }

 private:
  DiagnosticPtr diagnostic_;
  path::Path path_;
};

// `diagnostic` wrapped with `path`.
std::shared_ptr<const DiagnosticWithPath> WithPath(path::Path path, DiagnosticPtr diagnostic);
// An ErrorDiagnostic / WarningDiagnostic wrapped with `path`, in one step.
std::shared_ptr<const DiagnosticWithPath> NewAttributeErrorDiagnostic(path::Path path,
                                                                      std::string summary,
                                                                      std::string detail);
std::shared_ptr<const DiagnosticWithPath> NewAttributeWarningDiagnostic(path::Path path,
                                                                        std::string summary,
                                                                        std::string detail);

}  // namespace diag
