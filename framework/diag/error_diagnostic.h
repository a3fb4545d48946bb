// ErrorDiagnostic: a diagnostic of severity error made from a summary and a
// detail. Equal to another ErrorDiagnostic with the same two texts.
#pragma once

#include <string>

#include "framework/diag/diagnostic.h"

namespace diag {

class ErrorDiagnostic final : public Diagnostic {
 public:
  ErrorDiagnostic(std::string summary, std::string detail)
      : detail_(std::move(detail)), summary_(std::move(summary)) {}

  std::string Detail() const override { return detail_; }
  bool Equal(const Diagnostic& other) const override;
  diag::Severity Severity() const override { return Severity::kError; }
  std::string Summary() const override { return summary_; }

 private:
  std::string detail_;
  std::string summary_;
};

// A shared ErrorDiagnostic.
DiagnosticPtr NewErrorDiagnostic(std::string summary, std::string detail);

}  // namespace diag
