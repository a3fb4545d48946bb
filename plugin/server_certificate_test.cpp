#include "plugin/server_certificate.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <memory>

#include "logging/logger.h"
#include "plugin/auto_mtls.h"

namespace zestor::plugin {
namespace {

std::string NameEntry(X509_NAME* name, int nid) {
  char buffer[256] = {};
  X509_NAME_get_text_by_NID(name, nid, buffer, sizeof buffer);
  return buffer;
}

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};

std::unique_ptr<X509, X509Free> FromDER(const std::string& der) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  return std::unique_ptr<X509, X509Free>(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

std::string Base64Decode(std::string text) {
  while (text.size() % 4 != 0) text += '=';
  std::string out(text.size(), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  size_t pad = 0;
  while (pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

TEST(GenerateCertTest, SelfSignedP521ForLocalhost) {
  const auto now = std::chrono::system_clock::from_time_t(1800000000);
  auto generated = GenerateCert(now);
  ASSERT_TRUE(generated.ok()) << generated.error().Message();
  EXPECT_TRUE(generated.value().cert.starts_with("-----BEGIN CERTIFICATE-----\n"));
  EXPECT_TRUE(generated.value().key.starts_with("-----BEGIN EC PRIVATE KEY-----\n"));

  auto der = LoadCertificateDER(generated.value().cert, generated.value().key);
  ASSERT_TRUE(der.ok()) << der.error().Message();
  auto cert = FromDER(der.value());
  ASSERT_NE(cert, nullptr);

  EXPECT_EQ(NameEntry(X509_get_subject_name(cert.get()), NID_commonName), "localhost");
  EXPECT_EQ(NameEntry(X509_get_subject_name(cert.get()), NID_organizationName), "Mirabon");
  EXPECT_EQ(X509_NAME_cmp(X509_get_subject_name(cert.get()), X509_get_issuer_name(cert.get())), 0);

  EVP_PKEY* key = X509_get0_pubkey(cert.get());
  ASSERT_NE(key, nullptr);
  char curve[64] = {};
  size_t curve_len = 0;
  ASSERT_EQ(EVP_PKEY_get_utf8_string_param(key, "group", curve, sizeof curve, &curve_len), 1);
  EXPECT_STREQ(curve, "secp521r1");
  EXPECT_EQ(X509_verify(cert.get(), key), 1);  // signed by its own key

  int day = 0, sec = 0;
  ASN1_TIME* expected_start = ASN1_TIME_set(nullptr, time_t{1800000000} - 30);
  ASSERT_EQ(ASN1_TIME_diff(&day, &sec, expected_start, X509_get0_notBefore(cert.get())), 1);
  EXPECT_EQ(day, 0);
  EXPECT_EQ(sec, 0);
  ASN1_TIME* expected_end = ASN1_TIME_set(nullptr, time_t{1800000000} + 946728000);
  ASSERT_EQ(ASN1_TIME_diff(&day, &sec, expected_end, X509_get0_notAfter(cert.get())), 1);
  EXPECT_EQ(day, 0);
  EXPECT_EQ(sec, 0);
  ASN1_TIME_free(expected_start);
  ASN1_TIME_free(expected_end);

  EXPECT_EQ(X509_get_key_usage(cert.get()),
            static_cast<uint32_t>(KU_DIGITAL_SIGNATURE | KU_KEY_ENCIPHERMENT | KU_KEY_AGREEMENT |
                                  KU_KEY_CERT_SIGN));
  auto* eku = static_cast<EXTENDED_KEY_USAGE*>(
      X509_get_ext_d2i(cert.get(), NID_ext_key_usage, nullptr, nullptr));
  ASSERT_NE(eku, nullptr);
  ASSERT_EQ(sk_ASN1_OBJECT_num(eku), 2);
  EXPECT_EQ(OBJ_obj2nid(sk_ASN1_OBJECT_value(eku, 0)), NID_client_auth);
  EXPECT_EQ(OBJ_obj2nid(sk_ASN1_OBJECT_value(eku, 1)), NID_server_auth);
  EXTENDED_KEY_USAGE_free(eku);
  EXPECT_EQ(X509_check_ca(cert.get()), 1);
  EXPECT_EQ(X509_check_host(cert.get(), "localhost", 0, 0, nullptr), 1);

  // Serial numbers are random: two certificates differ.
  auto other = GenerateCert(now);
  ASSERT_TRUE(other.ok());
  auto other_der = LoadCertificateDER(other.value().cert, other.value().key);
  ASSERT_TRUE(other_der.ok());
  auto other_cert = FromDER(other_der.value());
  EXPECT_NE(ASN1_INTEGER_cmp(X509_get0_serialNumber(cert.get()),
                             X509_get0_serialNumber(other_cert.get())),
            0);
}

TEST(LoadCertificateDERTest, RefusesAKeyOfAnotherCertificate) {
  auto a = GenerateCert(std::chrono::system_clock::now());
  auto b = GenerateCert(std::chrono::system_clock::now());
  ASSERT_TRUE(a.ok() && b.ok());
  // The library's own reason follows the text; its wording is the library's.
  const std::string mismatch = LoadCertificateDER(a.value().cert, b.value().key).error().Message();
  EXPECT_TRUE(mismatch.starts_with("tls: private key does not match public key")) << mismatch;
  const std::string garbage = LoadCertificateDER("garbage", a.value().key).error().Message();
  EXPECT_TRUE(garbage.starts_with("tls: failed to find any PEM data in certificate input"))
      << garbage;
}

TEST(ParseCertificatesTest, KeepsOnlyParseableCertificateBlocks) {
  auto a = GenerateCert(std::chrono::system_clock::now());
  auto b = GenerateCert(std::chrono::system_clock::now());
  ASSERT_TRUE(a.ok() && b.ok());
  const std::string damaged = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
  EXPECT_EQ(ParseCertificates(a.value().cert + a.value().key + damaged + b.value().cert),
            (std::vector<std::string>{a.value().cert, b.value().cert}));
  EXPECT_TRUE(ParseCertificates("").empty());
  EXPECT_TRUE(ParseCertificates("not pem at all").empty());
  EXPECT_TRUE(ParseCertificates(damaged).empty());
}

TEST(Base64NoPaddingTest, StandardAlphabetWithoutPadding) {
  EXPECT_EQ(Base64NoPadding(""), "");
  EXPECT_EQ(Base64NoPadding("f"), "Zg");
  EXPECT_EQ(Base64NoPadding("fo"), "Zm8");
  EXPECT_EQ(Base64NoPadding("foo"), "Zm9v");
  EXPECT_EQ(Base64NoPadding("\xfb\xff"), "+/8");
}

TEST(ConfigureAutoMTLSTest, HandshakeFieldIsTheServerCertificate) {
  auto client = GenerateCert(std::chrono::system_clock::now());
  ASSERT_TRUE(client.ok());
  auto log = std::make_shared<logging::MemoryOutput>();
  auto logger =
      logging::NewLogger({.Level = logging::Level::Trace, .Output = log, .JSONFormat = true});
  auto mtls = ConfigureAutoMTLS(client.value().cert, std::chrono::system_clock::now(), *logger);
  ASSERT_TRUE(mtls.ok());
  EXPECT_EQ(mtls.value().server_cert.find('='), std::string::npos);
  auto server = FromDER(Base64Decode(mtls.value().server_cert));
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(NameEntry(X509_get_subject_name(server.get()), NID_commonName), "localhost");
  EXPECT_EQ(mtls.value().tls->ClientAuth, ClientAuthType::RequireAndVerifyClientCert);
  EXPECT_EQ(mtls.value().tls->ClientCAs, std::vector<std::string>{client.value().cert});
  EXPECT_EQ(mtls.value().tls->ServerName, "localhost");
  EXPECT_NE(log->Contents().find("\"@message\":\"configuring server automatic mTLS\""),
            std::string::npos)
      << log->Contents();
  // The private key never reaches the log.
  EXPECT_EQ(log->Contents().find("PRIVATE KEY"), std::string::npos);
}

TEST(ConfigureAutoMTLSTest, UnusableClientCertificateIsLoggedAndLeavesAnEmptyPool) {
  auto log = std::make_shared<logging::MemoryOutput>();
  auto logger =
      logging::NewLogger({.Level = logging::Level::Trace, .Output = log, .JSONFormat = true});
  auto mtls = ConfigureAutoMTLS("not a certificate", std::chrono::system_clock::now(), *logger);
  ASSERT_TRUE(mtls.ok());
  EXPECT_TRUE(mtls.value().tls->ClientCAs.empty());
  EXPECT_NE(log->Contents().find("\"@message\":\"client cert provided but failed to parse\""),
            std::string::npos);
  EXPECT_NE(log->Contents().find("\"cert\":\"not a certificate\""), std::string::npos);
}

}  // namespace
}  // namespace zestor::plugin
