/*
 * Builds the server side of the mutual TLS setup: the host's PEM text becomes a certificate pool,
 * a newly generated certificate and key go into one TLSConfig, and the certificate's DER bytes are
 * returned beside it in base64. Generation and DER loading failures are logged and returned, while
 * an empty pool is logged and the work goes on.
 */
#include "plugin/auto_mtls.h"

#include "plugin/server_certificate.h"

namespace zestor::plugin {

zestor::Result<AutoMTLS> ConfigureAutoMTLS(const std::string& client_cert_pem,
                                           std::chrono::system_clock::time_point now,
                                           logging::Logger& logger) {
  logger.Info("configuring server automatic mTLS");
  std::vector<std::string> pool = ParseCertificates(client_cert_pem);
  if (pool.empty()) {
    logger.Error("client cert provided but failed to parse", {"cert", client_cert_pem});
  }

  zestor::Result<CertificatePEM> generated = GenerateCert(now);
  if (!generated.ok()) {
    logger.Error("failed to generate server certificate", {"error", generated.error()});
    return generated.error();
  }
  zestor::Result<std::string> der =
      LoadCertificateDER(generated.value().cert, generated.value().key);
  if (!der.ok()) {
    logger.Error("failed to parse server certificate", {"error", der.error()});
    return der.error();
  }

  auto tls = std::make_shared<TLSConfig>();
  tls->CertificatePEM = generated.value().cert;
  tls->PrivateKeyPEM = std::move(generated.value().key);
  tls->ClientAuth = ClientAuthType::RequireAndVerifyClientCert;
  // Copied, because the next line moves the same pool into RootCAs; moving here first would leave
  // RootCAs with a moved-from vector.
  tls->ClientCAs = pool;
  tls->RootCAs = std::move(pool);
  tls->ServerName = "localhost";
  tls->MinVersion = "TLS1.2";
  return AutoMTLS{std::move(tls), Base64NoPadding(der.value())};
}

}  // namespace zestor::plugin
