/*
 * Turns the diagnostics left by a value constructor into one text and puts the constructor's name
 * before it. The text then either stops the process or becomes an error the caller can return.
 */
#include "framework/types/basetypes/must.h"

#include "common/error.h"

namespace basetypes {

// Lists every severity, so warnings appear beside the errors.
std::string DiagnosticsListing(const diag::Diagnostics& diagnostics) {
  std::string out;
  for (const diag::DiagnosticPtr& d : diagnostics) {
    if (!out.empty()) out += '\n';
    out += diag::String(d->Severity()) + " | " + d->Summary() + " | " + d->Detail();
  }
  return out;
}

void PanicOnError(const char* constructor, const diag::Diagnostics& diagnostics) {
  if (!diagnostics.HasError()) return;
  zestor::Panic(std::string(constructor) +
                " received error(s): " + DiagnosticsListing(diagnostics));
}

// Doesn't look for errors itself, unlike PanicOnError, so callers test HasError first.
zestor::Error ConstructorError(const char* constructor, const diag::Diagnostics& diagnostics) {
  return zestor::Error::New(std::string(constructor) +
                            " received error(s): " + DiagnosticsListing(diagnostics));
}

}  // namespace basetypes
