// Start-up of the TLS library (OpenSSL) for the serving library.
#pragma once

#include "common/error.h"

namespace zestor::plugin {

// Initialises OpenSSL without reading any configuration file. Left to
// itself, OpenSSL's first initialisation loads the machine's configuration
// (OPENSSL_CONF, or openssl.cnf in its own directory, and whatever that file
// includes), which can raise the protocol floor, remove ciphers, load
// providers or fail to parse, and so change or break the plug-in's mutual
// TLS on a machine we know nothing about. Once this has run, every later
// initialisation, gRPC's among them, finds the configuration step done.
// Call it before anything else touches OpenSSL; calling it again is harmless.
// Returns an empty Error on success.
[[nodiscard]] zestor::Error InitTLSLibrary();

}  // namespace zestor::plugin
