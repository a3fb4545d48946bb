/*
 * Builds PEM keys and self-signed certificates in memory with OpenSSL, so a test can choose the
 * validity window. The key PEM made by the first function is the input of the second, which parses
 * it again, fills in a certificate, signs it with that same key and returns both PEM texts
 * together. OpenSSL objects sit in owning pointers, so the early error returns release them. The
 * base64 helper stands apart and works on any bytes.
 */
#include "tests/security/test_certificate.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include "common/error.h"

namespace zestor::security {
namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

zestor::Error Failed(const char* what) {
  return zestor::Error::New(std::string("test certificate: ") + what + " failed");
}

// BIO_get_mem_data only lends a pointer into the BIO's buffer, so the text is copied out before
// the caller's BIO is freed.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

// The certificate is both issuer and subject, as fits a self-signed one. X509_add_ext stores a
// copy, so the extension is freed whether or not adding worked; -1 appends it.
bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) return false;
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

}  // namespace

zestor::Result<std::string> GenerateKeyPem(const char* curve) {
  PKeyPtr key(EVP_EC_gen(curve));
  if (!key) return Failed("key generation");
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio ||
      PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    return Failed("key PEM encoding");
  }
  return BioText(bio.get());
}

zestor::Result<host::ClientCertificate> SelfSignedCertificate(const std::string& key_pem,
                                                              std::chrono::seconds not_before,
                                                              std::chrono::seconds not_after) {
  BioPtr key_bio(BIO_new_mem_buf(key_pem.data(), static_cast<int>(key_pem.size())));
  PKeyPtr key(key_bio ? PEM_read_bio_PrivateKey(key_bio.get(), nullptr, nullptr, nullptr)
                      : nullptr);
  if (!key) return Failed("reading the key");

  X509Ptr cert(X509_new());
  // Versions are encoded from zero: 2 means X.509 v3, the version that allows extensions.
  if (!cert || X509_set_version(cert.get(), 2) != 1) return Failed("certificate");
  BnPtr serial(BN_new());
  // At most 127 random bits keep the serial below 2^127, so it fits 16 bytes without a sign byte.
  if (!serial || BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
      BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) == nullptr) {
    return Failed("serial number");
  }
  // Both offsets count from the current time and may be negative: -7200 and -3600 give a
  // certificate that expired an hour ago.
  if (X509_gmtime_adj(X509_getm_notBefore(cert.get()), not_before.count()) == nullptr ||
      X509_gmtime_adj(X509_getm_notAfter(cert.get()), not_after.count()) == nullptr) {
    return Failed("validity");
  }
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Orvane"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  if (X509_set_issuer_name(cert.get(), name) != 1 || X509_set_pubkey(cert.get(), key.get()) != 1) {
    return Failed("names");
  }
  if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(cert.get(), NID_key_usage,
                    "critical,digitalSignature,keyEncipherment,keyAgreement,keyCertSign") ||
      !AddExtension(cert.get(), NID_ext_key_usage, "clientAuth,serverAuth") ||
      !AddExtension(cert.get(), NID_subject_alt_name, "DNS:localhost")) {
    return Failed("extensions");
  }
  // The signature covers the fields set above, so signing comes last. X509_sign returns the
  // signature's size, or 0 on failure.
  if (X509_sign(cert.get(), key.get(), EVP_sha512()) == 0) return Failed("signing");

  BioPtr cert_bio(BIO_new(BIO_s_mem()));
  if (!cert_bio || PEM_write_bio_X509(cert_bio.get(), cert.get()) != 1) {
    return Failed("certificate PEM encoding");
  }
  return host::ClientCertificate{BioText(cert_bio.get()), key_pem};
}

std::string Base64NoPadding(const std::string& bytes) {
  // EVP_EncodeBlock also writes a NUL, hence the extra byte: 4 input bytes need 4 * 2 + 1 = 9.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  // Cuts off the NUL; 4 input bytes leave 8 characters, and 6 once the two '=' are gone.
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  while (!out.empty() && out.back() == '=') out.pop_back();
  return out;
}

}  // namespace zestor::security
