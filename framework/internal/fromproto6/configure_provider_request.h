// Conversion of the protocol's ConfigureProvider request into the provider's
// ConfigureRequest.
#pragma once

#include <utility>

#include "common/context.h"
#include "framework/diag/diagnostics.h"
#include "framework/provider/configure.h"
#include "framework/provider/schema/schema.h"
#include "protocol/ovprotov6/provider_records.h"

namespace fromproto6 {

// The host's version copied; deferral allowed only when the request's client
// capabilities say so; the configuration decoded against `schema` (left
// empty when the host sent none). The diagnostics are the decoding's.
std::pair<provider::ConfigureRequest, diag::Diagnostics> ConfigureProviderRequest(
    const zestor::Context& ctx, const ovprotov6::ConfigureProviderRequest& request,
    const schema::Schema* schema);

}  // namespace fromproto6
