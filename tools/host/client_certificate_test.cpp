/*
 * Checks the two certificate functions against each other and against OpenSSL's own readers. A
 * generated certificate is turned into the handshake's unpadded base64 form by a local helper and
 * must come back as identical PEM text.
 */
#include "tools/host/client_certificate.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <string>

namespace zestor::host {
namespace {

// Produces the form CertificatePemFromBase64Der expects: PEM to DER, DER to base64, then the '='
// signs stripped. An empty result means the PEM could not be read.
std::string Base64DerWithoutPadding(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (cert == nullptr) return "";
  unsigned char* der = nullptr;
  // With der null, i2d_X509 allocates the buffer itself, so it is released with OPENSSL_free
  // below.
  const int size = i2d_X509(cert, &der);
  X509_free(cert);
  // Rounds up to whole groups of three bytes: 500 bytes make 167 groups and 668 characters.
  std::string out(static_cast<size_t>(4 * ((size + 2) / 3)), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), der, size);
  OPENSSL_free(der);
  while (!out.empty() && out.back() == '=') out.pop_back();
  return out;
}

TEST(ClientCertificateTest, GeneratesAP521CertificateAndKey) {
  zestor::Result<ClientCertificate> cert = GenerateClientCertificate();
  ASSERT_TRUE(cert.ok()) << cert.error().Message();
  EXPECT_EQ(cert->cert_pem.rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
  EXPECT_NE(cert->key_pem.find("PRIVATE KEY-----"), std::string::npos);

  BIO* bio = BIO_new_mem_buf(cert->key_pem.data(), static_cast<int>(cert->key_pem.size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  ASSERT_NE(key, nullptr);
  char group[64] = {};
  size_t length = 0;
  EXPECT_EQ(EVP_PKEY_get_utf8_string_param(key, "group", group, sizeof group, &length), 1);
  // OpenSSL's name for the curve requested as "P-521".
  EXPECT_STREQ(group, "secp521r1");
  EVP_PKEY_free(key);
}

TEST(ClientCertificateTest, PemFromUnpaddedBase64RoundTrips) {
  zestor::Result<ClientCertificate> cert = GenerateClientCertificate();
  ASSERT_TRUE(cert.ok());
  const std::string base64 = Base64DerWithoutPadding(cert->cert_pem);
  ASSERT_FALSE(base64.empty());
  zestor::Result<std::string> pem = CertificatePemFromBase64Der(base64);
  ASSERT_TRUE(pem.ok()) << pem.error().Message();
  EXPECT_EQ(*pem, cert->cert_pem);
}

TEST(ClientCertificateTest, RefusesTextThatIsNoCertificate) {
  EXPECT_FALSE(CertificatePemFromBase64Der("not base64!").ok());
  // Valid base64 once padded, so this input gets past decoding and is refused by the DER parser
  // instead.
  EXPECT_FALSE(CertificatePemFromBase64Der("aGVsbG8").ok());  // "hello"
  EXPECT_FALSE(CertificatePemFromBase64Der("").ok());
}

}  // namespace
}  // namespace zestor::host
