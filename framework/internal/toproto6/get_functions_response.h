// Conversion of the framework's GetFunctions answer into the response record.
#pragma once

#include "common/context.h"
#include "framework/internal/fwserver/get_functions.h"
#include "protocol/ovprotov6/function_records.h"

namespace toproto6 {

// The diagnostics converted, and every definition converted under its name.
ovprotov6::GetFunctionsResponse GetFunctionsResponse(
    const zestor::Context& ctx, const fwserver::GetFunctionsResponse& response);

}  // namespace toproto6
