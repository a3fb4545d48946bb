// Serve: the framework's serve entry. Validates the serve options, picks the
// protocol version and serves the provider made by `provider_func` through
// the protocol-6 serve layer, a fresh provider for each protocol server.
#pragma once

#include <functional>
#include <memory>

#include "common/context.h"
#include "common/error.h"
#include "framework/provider/provider.h"
#include "framework/providerserver/serve_opts.h"
#include "protocol/ovprotov6/ov6server/serve.h"

namespace providerserver {

// Makes a new provider on each call.
using ProviderFunc = std::function<std::shared_ptr<provider::Provider>()>;

// Blocks while the plug-in serves. Errors: the validation errors of
// ValidateServeOpts; protocol version 5, which this build does not serve;
// whatever the protocol-6 serve layer returns. `hooks` reach the serving
// library and standard output; tests replace them.
zestor::Error Serve(const zestor::Context& ctx, ProviderFunc provider_func, const ServeOpts& opts,
                    const ov6server::ServeHooks& hooks = ov6server::ProcessServeHooks());

}  // namespace providerserver
