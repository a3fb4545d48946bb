/*
 * Runs OpenSSL's own initialisation with configuration loading switched off and reports a failure
 * as an Error.
 */
#include "plugin/tls_library.h"

#include <openssl/crypto.h>
#include <openssl/ssl.h>

namespace zestor::plugin {

zestor::Error InitTLSLibrary() {
  if (OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) != 1) {
    return zestor::Error::New("cannot initialise the TLS library");
  }
  return zestor::Error();
}

}  // namespace zestor::plugin
