// Severity of a diagnostic: 1 error, 2 warning; 0 is invalid and never made.
#pragma once

#include <string>

namespace diag {

enum class Severity : int {
  kInvalid = 0,
  kError = 1,
  kWarning = 2,
};

// "Error", "Warning", and "Invalid" for any other number.
std::string String(Severity severity);

}  // namespace diag
