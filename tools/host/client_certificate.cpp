/*
 * Makes the host's TLS identity and converts a plug-in's certificate to PEM, both through OpenSSL.
 * GenerateClientCertificate creates a key, fills in an X.509 certificate, signs it with that same
 * key and returns both as PEM text. CertificatePemFromBase64Der works the other way round, from
 * the compact handshake form to the PEM that gRPC takes. OpenSSL objects are held in unique_ptr
 * aliases, so an early error return frees them.
 */
#include "tools/host/client_certificate.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include "common/error.h"

namespace zestor::host {
namespace {

// Carries the free function as a template argument, so the pointers need no stored deleter. The
// function must return void, which is why BIOs use BIO_free_all: BIO_free returns int and would
// not match.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

zestor::Error OpenSslError(const char* what) {
  return zestor::Error::New(std::string("client certificate: ") + what + " failed");
}

std::string BioText(BIO* bio) {
  char* data = nullptr;
  // The data pointer still belongs to the BIO, so the text is copied out before the caller's
  // BioPtr frees it.
  const long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<size_t>(size));
}

bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is passed as both issuer and subject because it is self-signed.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) return false;
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  // X509_add_ext stores its own copy, so ext is freed here whether or not adding it succeeded.
  X509_EXTENSION_free(ext);
  return ok;
}

}  // namespace

zestor::Result<ClientCertificate> GenerateClientCertificate() {
  PKeyPtr key(EVP_EC_gen("P-521"));
  if (!key) return OpenSslError("key generation");

  X509Ptr cert(X509_new());
  // Version numbers count from zero: 2 means X.509 v3, the version that allows the extensions
  // added below.
  if (!cert || X509_set_version(cert.get(), 2) != 1) return OpenSslError("certificate");
  BnPtr serial(BN_new());
  if (!serial || BN_rand(serial.get(), 128, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
      BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) == nullptr) {
    return OpenSslError("serial number");
  }
  // Starting 30 seconds in the past keeps the certificate valid for a peer whose clock runs
  // slightly behind. The end is 60 * 60 * 24 * 365 = 31536000 seconds ahead, one year.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -30);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 365);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Orvane"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  // An issuer equal to the subject lets the certificate be its own root when a peer checks the
  // chain.
  X509_set_issuer_name(cert.get(), name);
  X509_set_pubkey(cert.get(), key.get());
  if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(cert.get(), NID_key_usage,
                    "critical,digitalSignature,keyEncipherment,keyAgreement,keyCertSign") ||
      !AddExtension(cert.get(), NID_ext_key_usage, "clientAuth,serverAuth") ||
      !AddExtension(cert.get(), NID_subject_alt_name, "DNS:localhost")) {
    return OpenSslError("extensions");
  }
  // The signature covers the names, validity, key and extensions, so signing comes after all of
  // them; a later change would invalidate it.
  if (X509_sign(cert.get(), key.get(), EVP_sha512()) == 0) return OpenSslError("signing");

  BioPtr cert_bio(BIO_new(BIO_s_mem()));
  BioPtr key_bio(BIO_new(BIO_s_mem()));
  if (!cert_bio || !key_bio || PEM_write_bio_X509(cert_bio.get(), cert.get()) != 1 ||
      PEM_write_bio_PrivateKey(key_bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
          1) {
    return OpenSslError("PEM encoding");
  }
  return ClientCertificate{BioText(cert_bio.get()), BioText(key_bio.get())};
}

zestor::Result<std::string> CertificatePemFromBase64Der(std::string_view base64) {
  std::string padded(base64);
  while (padded.size() % 4 != 0) padded.push_back('=');
  // Four base64 characters carry three bytes: 7 characters are padded to 8, giving a 6-byte
  // buffer.
  std::string der(padded.size() / 4 * 3, '\0');
  const int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                                      reinterpret_cast<const unsigned char*>(padded.data()),
                                      static_cast<int>(padded.size()));
  if (decoded < 0) return zestor::Error::New("server certificate is not valid base64");
  // EVP_DecodeBlock counts the padding as zero bytes; the DER parser below
  // reads only the certificate's own length.
  der.resize(static_cast<size_t>(decoded));
  const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
  // d2i_X509 advances the pointer it is given, so it gets the separate cursor.
  X509Ptr cert(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
  if (!cert) return zestor::Error::New("server certificate is not a DER certificate");
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), cert.get()) != 1) {
    return zestor::Error::New("server certificate: PEM encoding failed");
  }
  return BioText(bio.get());
}

}  // namespace zestor::host
