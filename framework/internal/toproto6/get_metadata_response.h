// Conversion of the framework's GetMetadata answer into the response record.
#pragma once

#include "common/context.h"
#include "framework/internal/fwserver/get_metadata.h"
#include "protocol/ovprotov6/provider_records.h"

namespace toproto6 {

// Capabilities and diagnostics converted; the four name lists copied in the
// framework's order.
ovprotov6::GetMetadataResponse GetMetadataResponse(const zestor::Context& ctx,
                                                   const fwserver::GetMetadataResponse& response);

}  // namespace toproto6
