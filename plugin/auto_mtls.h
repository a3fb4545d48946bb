// Automatic mutual TLS: when the host hands over its client certificate, the
// plug-in makes a server certificate of its own and requires the host's.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "common/result.h"
#include "logging/logger.h"
#include "plugin/tls_config.h"

namespace zestor::plugin {

struct AutoMTLS {
  std::shared_ptr<TLSConfig> tls;
  // The server certificate's DER bytes in base64 without padding, for the
  // handshake line.
  std::string server_cert;
};

// Builds the TLS configuration for the host's `client_cert_pem`: client
// certificates required and verified against the certificates of that PEM
// text (none can verify when it holds no usable one, which is logged as
// "client cert provided but failed to parse"). The error is fatal; its
// reason has been logged.
zestor::Result<AutoMTLS> ConfigureAutoMTLS(const std::string& client_cert_pem,
                                           std::chrono::system_clock::time_point now,
                                           logging::Logger& logger);

}  // namespace zestor::plugin
