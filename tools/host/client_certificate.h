// ClientCertificate: the host's side of automatic mutual TLS. The host makes
// a fresh self-signed certificate, hands its PEM text to the plug-in in
// "PLUGIN_CLIENT_CERT", and presents it when it connects; the plug-in's own
// certificate arrives in the handshake line.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace zestor::host {

struct ClientCertificate {
  std::string cert_pem;
  std::string key_pem;
};

// A self-signed ECDSA P-521 certificate for "localhost", usable for client
// and server authentication and as its own certificate authority.
zestor::Result<ClientCertificate> GenerateClientCertificate();

// The PEM text of a certificate given as base64 DER without padding (the
// handshake's certificate field). Fails unless the bytes are one certificate.
zestor::Result<std::string> CertificatePemFromBase64Der(std::string_view base64);

}  // namespace zestor::host
