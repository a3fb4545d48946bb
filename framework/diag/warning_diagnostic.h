// WarningDiagnostic: a diagnostic of severity warning made from a summary and
// a detail. Equal to another WarningDiagnostic with the same two texts.
#pragma once

#include <string>

#include "framework/diag/diagnostic.h"

namespace diag {

class WarningDiagnostic final : public Diagnostic {
 public:
  WarningDiagnostic(std::string summary, std::string detail)
      : detail_(std::move(detail)), summary_(std::move(summary)) {}

  std::string Detail() const override { return detail_; }
  bool Equal(const Diagnostic& other) const override;
  diag::Severity Severity() const override { return Severity::kWarning; }
  std::string Summary() const override { return summary_; }

 private:
  std::string detail_;
  std::string summary_;
};

// A shared WarningDiagnostic.
DiagnosticPtr NewWarningDiagnostic(std::string summary, std::string detail);

}  // namespace diag
