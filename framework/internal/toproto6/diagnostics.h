// Conversion of framework diagnostics into the protocol's diagnostic list.
#pragma once

#include "common/context.h"
#include "framework/diag/diagnostics.h"
#include "protocol/ovprotov6/diagnostic.h"

namespace toproto6 {

// One protocol diagnostic per framework diagnostic, in order. A diagnostic
// with a path carries that path as a wire attribute path; when the path
// cannot be converted, the conversion's own errors come first and the
// diagnostic follows without an attribute.
ovprotov6::Diagnostics Diagnostics(const zestor::Context& ctx,
                                   const diag::Diagnostics& diagnostics);

}  // namespace toproto6
