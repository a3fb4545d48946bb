// Conversion of the framework's GetProviderSchema answer into the response
// record.
#pragma once

#include "common/context.h"
#include "framework/internal/fwserver/get_provider_schema.h"
#include "protocol/ovprotov6/provider_records.h"

namespace toproto6 {

// Capabilities and diagnostics converted, then the provider schema, the
// provider meta schema, the data-source schemas, the function definitions,
// the resource schemas and the ephemeral-resource schemas, in that order.
// The first schema that cannot be converted adds one "Error converting ..."
// diagnostic after the others and ends the conversion; its map entry is kept
// as an empty schema, the entries after it are left out.
ovprotov6::GetProviderSchemaResponse GetProviderSchemaResponse(
    const zestor::Context& ctx, const fwserver::GetProviderSchemaResponse& response);

}  // namespace toproto6
