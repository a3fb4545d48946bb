// Diagnostic: a problem or warning reported in a response, with its severity,
// texts and the attribute it concerns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/ovtypes/attribute_path.h"

namespace ovprotov6 {

// The wire numbers; any other number may arrive and prints as "UNKNOWN".
enum class DiagnosticSeverity : int32_t {
  kInvalid = 0,
  kError = 1,
  kWarning = 2,
};

// "INVALID", "ERROR", "WARNING", or "UNKNOWN" for any other number.
std::string_view String(DiagnosticSeverity severity);

struct Diagnostic {
  DiagnosticSeverity Severity = DiagnosticSeverity::kInvalid;
  std::string Summary;
  std::string Detail;
  // Absent when the diagnostic concerns no attribute.
  std::optional<ovtypes::AttributePath> Attribute;
};

// A response's diagnostics in order; an entry may be absent.
using Diagnostics = std::vector<std::optional<Diagnostic>>;

}  // namespace ovprotov6
