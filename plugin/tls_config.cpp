/*
 * Turns a TLSConfig into gRPC server credentials, with one certificate and key pair and a
 * client-certificate policy taken from ClientAuth.
 */
#include "plugin/tls_config.h"

#include <grpcpp/security/server_credentials.h>

namespace zestor::plugin {

std::shared_ptr<grpc::ServerCredentials> ServerCredentials(const TLSConfig& config) {
  grpc::SslServerCredentialsOptions options(
      config.ClientAuth == ClientAuthType::RequireAndVerifyClientCert
          ? GRPC_SSL_REQUEST_AND_REQUIRE_CLIENT_CERTIFICATE_AND_VERIFY
          : GRPC_SSL_DONT_REQUEST_CLIENT_CERTIFICATE);
  // gRPC takes its roots as one string, so the PEM texts are joined.
  for (const std::string& ca : config.ClientCAs) options.pem_root_certs += ca;
  options.pem_key_cert_pairs.push_back({config.PrivateKeyPEM, config.CertificatePEM});
  // gRPC's TLS never goes below version 1.2.
  return grpc::SslServerCredentials(options);
}

}  // namespace zestor::plugin
