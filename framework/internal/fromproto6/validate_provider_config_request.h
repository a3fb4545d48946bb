// Conversion of the protocol's ValidateProviderConfig request into the
// framework server's request.
#pragma once

#include <utility>

#include "common/context.h"
#include "framework/diag/diagnostics.h"
#include "framework/internal/fwserver/validate_provider_config.h"
#include "framework/provider/schema/schema.h"
#include "protocol/ovprotov6/provider_records.h"

namespace fromproto6 {

// The configuration decoded against `schema`; absent when the host sent none.
// The diagnostics are the decoding's.
std::pair<fwserver::ValidateProviderConfigRequest, diag::Diagnostics> ValidateProviderConfigRequest(
    const zestor::Context& ctx, const ovprotov6::ValidateProviderConfigRequest& request,
    const schema::Schema* schema);

}  // namespace fromproto6
