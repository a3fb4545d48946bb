// TlsProbe: one TLS connection to the plug-in's socket made directly with
// OpenSSL, below gRPC, so a test can choose the protocol versions offered,
// see the certificate the plug-in presents, and tell a refused handshake
// from an accepted one.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "tools/host/client_certificate.h"

namespace zestor::security {

struct TlsProbeOptions {
  // OpenSSL protocol version constants (TLS1_1_VERSION, TLS1_2_VERSION, ...).
  int min_version = 0;
  int max_version = 0;
  // The certificate to present; none when absent.
  std::optional<host::ClientCertificate> client;
};

struct TlsProbeResult {
  // The TLS handshake completed from the client's side.
  bool handshake_done = false;
  // After the handshake the plug-in answered the HTTP/2 preface with data of
  // its own: it accepted the connection. Under TLS 1.3 a refused client
  // certificate shows only here, since the server's verdict follows the
  // client's last handshake message.
  bool served = false;
  int version = 0;            // the negotiated protocol version
  std::string peer_cert_der;  // the certificate the plug-in presented
  std::string failure;        // OpenSSL's reason when not served
};

// Connects to the unix socket at `path` and tries. Fails only when the
// probe itself cannot be set up (socket, OpenSSL context).
zestor::Result<TlsProbeResult> ProbeTls(const std::string& path, const TlsProbeOptions& options);

}  // namespace zestor::security
