// ValidateConfigAgainstSchema: the checks a configuration gets from its
// schema alone. Today that is the schema's deprecation warning; attribute
// and block checks belong to the attribute kinds, which this framework does
// not define.
#pragma once

#include "common/context.h"
#include "framework/diag/diagnostics.h"
#include "framework/provider/config.h"

namespace fwserver {

diag::Diagnostics ValidateConfigAgainstSchema(const zestor::Context& ctx,
                                              const ovsdk::Config& config);

}  // namespace fwserver
