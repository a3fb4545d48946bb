/*
 * Creates a self-signed identity with OpenSSL and converts certificates between PEM, DER and
 * base64 text. A pair from GenerateCert can go to LoadCertificateDER, which checks that both
 * halves belong together and yields bytes that Base64NoPadding can turn into one line of text.
 * ParseCertificates stands apart and filters a bundle of PEM blocks. OpenSSL objects sit in owning
 * pointers, so an early return on error releases them. The only state shared between calls is
 * OpenSSL's error queue.
 */
#include "plugin/server_certificate.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <memory>

namespace zestor::plugin {
namespace {

// `Free` must return void, which is why the BIO alias uses BIO_free_all and not BIO_free, which
// returns an int.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

using Bio = Owned<BIO, BIO_free_all>;
using Pkey = Owned<EVP_PKEY, EVP_PKEY_free>;
using Cert = Owned<X509, X509_free>;
using Bignum = Owned<BIGNUM, BN_free>;
using Name = Owned<X509_NAME, X509_NAME_free>;
using Extension = Owned<X509_EXTENSION, X509_EXTENSION_free>;

// OPENSSL_free is a macro and can't be a template argument, so these functions wrap it for the two
// pointer types.
void FreeOpenSSLString(char* p) { OPENSSL_free(p); }
void FreeBytes(unsigned char* p) { OPENSSL_free(p); }

// The text of OpenSSL's latest error, with `what` in front; clears the queue.
zestor::Error OpenSSLError(std::string_view what) {
  unsigned long code = ERR_get_error();
  // Entries left in the queue would otherwise be reported by a later, unrelated failure.
  ERR_clear_error();
  std::string text(what);
  if (code != 0) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    text += ": ";
    text += buffer;
  }
  return zestor::Error::New(text);
}

std::string BioContents(BIO* bio) {
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

// The certificate is passed as both issuer and subject, as self-signing requires. X509_add_ext
// stores a copy, so `ext` is still freed here.
bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  Extension ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  return ext != nullptr && X509_add_ext(cert, ext.get(), -1) == 1;
}

}  // namespace

zestor::Result<CertificatePEM> GenerateCert(std::chrono::system_clock::time_point now) {
  Pkey key(EVP_EC_gen("P-521"));
  if (!key) return OpenSSLError("generating the P-521 key");

  Cert cert(X509_new());
  // The field counts from zero: 2 means X.509 version 3, which extensions need.
  if (!cert || X509_set_version(cert.get(), 2) != 1) return OpenSSLError("making the certificate");

  unsigned char serial_bytes[16];
  if (RAND_bytes(serial_bytes, sizeof serial_bytes) != 1) return OpenSSLError("serial number");
  // The bytes are read as an unsigned number, so the serial is never negative.
  Bignum serial(BN_bin2bn(serial_bytes, sizeof serial_bytes, nullptr));
  if (!serial || BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) == nullptr) {
    return OpenSSLError("serial number");
  }

  using std::chrono::seconds;
  const time_t not_before = std::chrono::system_clock::to_time_t(now - seconds(30));
  // 946,728,000 seconds is 30 × 365.25 days of 86,400 seconds. The cast is needed where the system
  // clock ticks more coarsely than nanoseconds.
  const time_t not_after = std::chrono::system_clock::to_time_t(
      now + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::nanoseconds(946728000000000000)));
  if (ASN1_TIME_set(X509_getm_notBefore(cert.get()), not_before) == nullptr ||
      ASN1_TIME_set(X509_getm_notAfter(cert.get()), not_after) == nullptr) {
    return OpenSSLError("validity");
  }

  Name name(X509_NAME_new());
  if (!name ||
      X509_NAME_add_entry_by_txt(name.get(), "O", MBSTRING_UTF8,
                                 reinterpret_cast<const unsigned char*>("Mirabon"), -1, -1,
                                 0) != 1 ||
      X509_NAME_add_entry_by_txt(name.get(), "CN", MBSTRING_UTF8,
                                 reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                                 0) != 1 ||
      X509_set_subject_name(cert.get(), name.get()) != 1 ||
      X509_set_issuer_name(cert.get(), name.get()) != 1) {
    return OpenSSLError("subject");
  }
  // Must come before the extensions, because the "hash" key identifier is computed from this
  // public key.
  if (X509_set_pubkey(cert.get(), key.get()) != 1) return OpenSSLError("public key");

  if (!AddExtension(cert.get(), NID_key_usage,
                    "critical,digitalSignature,keyEncipherment,keyAgreement,keyCertSign") ||
      !AddExtension(cert.get(), NID_ext_key_usage, "clientAuth,serverAuth") ||
      !AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(cert.get(), NID_subject_key_identifier, "hash") ||
      !AddExtension(cert.get(), NID_subject_alt_name, "DNS:localhost")) {
    return OpenSSLError("extensions");
  }
  // Signing comes last since the signature covers everything set above. X509_sign returns the
  // signature's length, so 0 is the failure.
  if (X509_sign(cert.get(), key.get(), EVP_sha512()) == 0) return OpenSSLError("signing");

  Bio cert_bio(BIO_new(BIO_s_mem()));
  Bio key_bio(BIO_new(BIO_s_mem()));
  // The null cipher leaves the key's PEM unencrypted.
  if (!cert_bio || !key_bio || PEM_write_bio_X509(cert_bio.get(), cert.get()) != 1 ||
      PEM_write_bio_PrivateKey_traditional(key_bio.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                           nullptr) != 1) {
    return OpenSSLError("PEM encoding");
  }
  return CertificatePEM{BioContents(cert_bio.get()), BioContents(key_bio.get())};
}

zestor::Result<std::string> LoadCertificateDER(const std::string& cert_pem,
                                               const std::string& key_pem) {
  // These BIOs read the strings in place without copying.
  Bio cert_bio(BIO_new_mem_buf(cert_pem.data(), static_cast<int>(cert_pem.size())));
  Bio key_bio(BIO_new_mem_buf(key_pem.data(), static_cast<int>(key_pem.size())));
  if (!cert_bio || !key_bio) return OpenSSLError("tls: reading PEM");
  Cert cert(PEM_read_bio_X509(cert_bio.get(), nullptr, nullptr, nullptr));
  if (!cert) return OpenSSLError("tls: failed to find any PEM data in certificate input");
  Pkey key(PEM_read_bio_PrivateKey(key_bio.get(), nullptr, nullptr, nullptr));
  if (!key) return OpenSSLError("tls: failed to find any PEM data in key input");
  if (X509_check_private_key(cert.get(), key.get()) != 1) {
    return OpenSSLError("tls: private key does not match public key");
  }
  // A null pointer makes i2d_X509 allocate the buffer, which `owned` frees after the copy.
  unsigned char* der = nullptr;
  int size = i2d_X509(cert.get(), &der);
  if (size <= 0) return OpenSSLError("tls: encoding the certificate");
  Owned<unsigned char, FreeBytes> owned(der);
  return std::string(reinterpret_cast<char*>(der), static_cast<size_t>(size));
}

std::vector<std::string> ParseCertificates(const std::string& pem) {
  std::vector<std::string> certs;
  Bio in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!in) return certs;
  for (;;) {
    char* raw_name = nullptr;
    char* raw_header = nullptr;
    unsigned char* raw_data = nullptr;
    long size = 0;
    if (PEM_read_bio(in.get(), &raw_name, &raw_header, &raw_data, &size) != 1) break;
    Owned<char, FreeOpenSSLString> name(raw_name), header(raw_header);
    Owned<unsigned char, FreeBytes> data(raw_data);
    // A block with PEM headers, such as an encrypted one, is skipped as well.
    if (std::strcmp(raw_name, "CERTIFICATE") != 0 || raw_header[0] != '\0') continue;
    const unsigned char* cursor = raw_data;
    Cert cert(d2i_X509(nullptr, &cursor, size));
    // The cursor must stop exactly at the end, so a block with extra bytes after the certificate
    // is dropped.
    if (!cert || cursor != raw_data + size) continue;
    Bio out(BIO_new(BIO_s_mem()));
    if (out && PEM_write_bio_X509(out.get(), cert.get()) == 1)
      certs.push_back(BioContents(out.get()));
  }
  // Reaching the end of the input also queues an error, so the queue is emptied even on success.
  ERR_clear_error();
  return certs;
}

std::string Base64NoPadding(const std::string& bytes) {
  // Four characters per started group of three bytes, plus the terminating zero that
  // EVP_EncodeBlock writes. For 4 bytes that is 9; n is 8, and dropping two '=' leaves 6
  // characters.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  while (!out.empty() && out.back() == '=') out.pop_back();
  return out;
}

}  // namespace zestor::plugin
