// The plug-in's self-signed server certificate for automatic mutual TLS.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "common/result.h"

namespace zestor::plugin {

// A certificate and its private key in PEM form. The key is a secret: it is
// never logged.
struct CertificatePEM {
  std::string cert;  // a "CERTIFICATE" block
  std::string key;   // the SEC 1 form, an "EC PRIVATE KEY" block
};

// Generates an ECDSA P-521 key pair and a self-signed certificate for
// "localhost" (organisation "Mirabon"), valid from `now` minus 30 seconds for
// 30 years, usable by servers and clients and as its own authority.
zestor::Result<CertificatePEM> GenerateCert(std::chrono::system_clock::time_point now);

// The DER bytes of the first certificate in `cert_pem`, checked against
// `key_pem`: the certificate must be parseable and match the key.
zestor::Result<std::string> LoadCertificateDER(const std::string& cert_pem,
                                               const std::string& key_pem);

// The certificates of every parseable "CERTIFICATE" block of `pem`, each
// re-encoded as PEM; other blocks and damaged certificates are skipped.
std::vector<std::string> ParseCertificates(const std::string& pem);

// Standard base64 without padding.
std::string Base64NoPadding(const std::string& bytes);

}  // namespace zestor::plugin
