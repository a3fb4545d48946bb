#include "framework/providerserver/serve.h"

#include "framework/internal/proto6server/server.h"
#include "protocol/ovprotov6/ov6server/with_managed_debug.h"

namespace providerserver {

zestor::Error Serve(const zestor::Context&, ProviderFunc provider_func, const ServeOpts& opts,
                    const ov6server::ServeHooks& hooks) {
  ZESTOR_RETURN_IF_ERROR(ValidateServeOpts(opts));

  if (opts.ProtocolVersion == 5) {
    // The protocol-5 serve layer is not part of this build: say so instead
    // of serving the wrong protocol.
    return zestor::Error::New("protocol version 5 is not supported by this provider server");
  }

  ov6server::ServeOpts serve_opts;
  if (opts.Debug) serve_opts.push_back(ov6server::WithManagedDebug());
  ov6server::ProviderServerFactory factory =
      [provider_func = std::move(provider_func)]() -> std::shared_ptr<ovprotov6::ProviderServer> {
    return std::make_shared<proto6server::Server>(provider_func());
  };
  return ov6server::Serve(opts.Address, std::move(factory), serve_opts, hooks);
}

}  // namespace providerserver
