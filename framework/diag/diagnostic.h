// Diagnostic: a problem or warning that is not a function-call error, with a
// severity, a one-line summary and a longer detail. DiagnosticWithPath also
// points at an attribute. Diagnostics are immutable and shared through
// DiagnosticPtr.
#pragma once

#include <memory>
#include <string>

#include "framework/diag/severity.h"
#include "framework/path/path.h"

namespace diag {

class Diagnostic {
 public:
  virtual ~Diagnostic() = default;

  virtual std::string Detail() const = 0;
  // Decided by the receiver's class (the other is usually tested with
  // dynamic_cast): an ErrorDiagnostic never equals a withPath.
  virtual bool Equal(const Diagnostic& other) const = 0;
  virtual diag::Severity Severity() const = 0;
  virtual std::string Summary() const = 0;
};

class DiagnosticWithPath : public Diagnostic {
 public:
  virtual path::Path Path() const = 0;
};

// A shared, immutable diagnostic; null stands for "absent".
using DiagnosticPtr = std::shared_ptr<const Diagnostic>;

}  // namespace diag
