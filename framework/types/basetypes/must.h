// The process stop behind the Must constructors, and the listing of
// diagnostics it prints.
#pragma once

#include <string>

#include "common/error.h"
#include "framework/diag/diagnostics.h"

namespace basetypes {

// One line per diagnostic: "Error | <summary> | <detail>", joined by "\n".
std::string DiagnosticsListing(const diag::Diagnostics& diagnostics);

// Stops the process when `diagnostics` hold an error:
// "<constructor> received error(s): <listing>".
void PanicOnError(const char* constructor, const diag::Diagnostics& diagnostics);

// The error a conversion from the wire reports when a checked constructor
// refused its elements: "<constructor> received error(s): <listing>".
zestor::Error ConstructorError(const char* constructor, const diag::Diagnostics& diagnostics);

}  // namespace basetypes
