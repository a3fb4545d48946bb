// TLSConfig: the server side of a TLS connection, turned into gRPC
// transport credentials.
#pragma once

#include <grpcpp/security/server_credentials.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/result.h"

namespace zestor::plugin {

enum class ClientAuthType {
  // No client certificate is asked for.
  NoClientCert,
  // A client certificate is required and verified against ClientCAs. There
  // is deliberately no mode that asks for one without verifying it.
  RequireAndVerifyClientCert,
};

struct TLSConfig {
  // The server certificate and its private key, in PEM form. The key is a
  // secret: never log it.
  std::string CertificatePEM;
  std::string PrivateKeyPEM;
  ClientAuthType ClientAuth = ClientAuthType::NoClientCert;
  // The certificates client certificates are verified against, in PEM form;
  // empty means none can verify.
  std::vector<std::string> ClientCAs;
  std::vector<std::string> RootCAs;
  std::string ServerName;
  // Always TLS 1.2 or later.
  std::string MinVersion = "TLS1.2";
};

// Supplies an explicit TLS configuration, or the reason it cannot.
using TLSProviderFunc = std::function<zestor::Result<std::shared_ptr<TLSConfig>>()>;

// gRPC server credentials that enforce `config`.
std::shared_ptr<grpc::ServerCredentials> ServerCredentials(const TLSConfig& config);

}  // namespace zestor::plugin
