// TestCertificate: host-side certificates with a chosen key and validity
// window, for trying the plug-in's client verification with certificates
// that a well-behaved host would never present.
#pragma once

#include <chrono>
#include <string>

#include "common/result.h"
#include "tools/host/client_certificate.h"

namespace zestor::security {

// A fresh ECDSA private key on `curve` ("P-521", "P-256") in PEM form.
zestor::Result<std::string> GenerateKeyPem(const char* curve = "P-521");

// A self-signed certificate for `key_pem` shaped like the host's own client
// certificate (organisation "Orvane", common name and DNS name "localhost",
// certificate authority, client and server authentication), valid from
// now + `not_before` to now + `not_after`.
zestor::Result<host::ClientCertificate> SelfSignedCertificate(const std::string& key_pem,
                                                              std::chrono::seconds not_before,
                                                              std::chrono::seconds not_after);

// Standard base64 of `bytes` without padding, as the handshake line carries
// the plug-in's certificate.
std::string Base64NoPadding(const std::string& bytes);

}  // namespace zestor::security
