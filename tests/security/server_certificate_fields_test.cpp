// The certificate the plug-in announces in its handshake line under
// automatic mutual TLS, read field by field with OpenSSL.
#include <gtest/gtest.h>
#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/security/security_support.h"
#include "tools/host/client_certificate.h"
#include "tools/host/handshake.h"

namespace zestor::security {
namespace {

// Turns an OpenSSL free function into a stateless deleter type, so the pointers below release
// their objects on every return path.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

// 30 years of 365.25 days, and the 30 seconds the start is moved back.
constexpr time_t kLifetimeSeconds = 946728000;
constexpr time_t kBackdateSeconds = 30;

// Restores the padding that EVP_DecodeBlock needs, then cuts off the zero bytes it counts for that
// padding. "TWFuTQ" is padded by 2 to 8 characters, decodes to 6 bytes and is cut to the 4 bytes
// "ManM". Text that does not decode gives an empty string.
std::string DecodeBase64NoPadding(const std::string& text) {
  std::string padded = text;
  while (padded.size() % 4 != 0) padded.push_back('=');
  std::string out(padded.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(padded.data()),
                                static_cast<int>(padded.size()));
  if (n < 0) return "";
  out.resize(static_cast<size_t>(n) - (padded.size() - text.size()));
  return out;
}

// One plug-in's announced certificate, and when the plug-in was started.
struct Announced {
  std::string base64;
  // Null when a step before or during parsing failed, so callers check it before use.
  X509Ptr cert;
  time_t started = 0;
};

// Failures are recorded with EXPECT and an early return, since ASSERT works only in functions that
// return void. The plug-in lives only as long as this call; the result keeps just what it
// announced.
Announced StartAndReadCertificate() {
  Announced announced;
  zestor::Result<host::ClientCertificate> client = host::GenerateClientCertificate();
  EXPECT_TRUE(client.ok()) << client.error().Message();
  if (!client.ok()) return announced;
  host::HostEnvironment env;
  env.client_cert_pem = client->cert_pem;
  // Read before the start, so the certificate cannot have been made earlier than this time.
  announced.started = std::time(nullptr);
  zestor::Result<StartedPlugin> plugin = StartPlugin(env);
  EXPECT_TRUE(plugin.ok()) << plugin.error().Message();
  if (!plugin.ok()) return announced;
  zestor::Result<host::Handshake> handshake = plugin->process->ReadHandshake(kTimeout);
  EXPECT_TRUE(handshake.ok()) << handshake.error().Message();
  if (!handshake.ok()) return announced;
  announced.base64 = handshake->server_cert_base64;
  const std::string der = DecodeBase64NoPadding(announced.base64);
  const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
  // d2i_X509 moves `cursor` past the bytes it parsed, which lets the check below detect trailing
  // data.
  announced.cert.reset(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
  EXPECT_TRUE(announced.cert) << "not a DER certificate: " << announced.base64;
  // The whole field is the certificate, nothing after it.
  EXPECT_EQ(cursor, reinterpret_cast<const unsigned char*>(der.data()) + der.size());
  return announced;
}

// Collects all values of one entry type in the order of the name, so a repeated entry shows up as
// an extra element. The search resumes after the last index found, starting from -1, and a
// negative index ends it.
std::vector<std::string> NameEntries(const X509_NAME* name, int nid) {
  std::vector<std::string> values;
  for (int i = X509_NAME_get_index_by_NID(name, nid, -1); i >= 0;
       i = X509_NAME_get_index_by_NID(name, nid, i)) {
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i));
    values.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(data)),
                        static_cast<size_t>(ASN1_STRING_length(data)));
  }
  return values;
}

// ASN1_TIME_to_tm yields UTC, hence timegm and not mktime, which would apply the local time zone.
// A time that cannot be converted becomes 0, far outside the range the test accepts.
time_t ToTime(const ASN1_TIME* time) {
  std::tm tm{};
  if (ASN1_TIME_to_tm(time, &tm) != 1) return 0;
  return timegm(&tm);
}

TEST(ServerCertificateTest, AnnouncedCertificateHasTheExpectedFields) {
  const Announced announced = StartAndReadCertificate();
  ASSERT_TRUE(announced.cert);
  // Borrowed from `announced`, as are the names, key and times obtained below through the
  // get0-style accessors; none of them is freed here.
  X509* cert = announced.cert.get();

  EXPECT_EQ(announced.base64.find('='), std::string::npos) << "padded base64";
  EXPECT_EQ(X509_get_version(cert), X509_VERSION_3);

  // Subject: organisation "Mirabon", common name "localhost", nothing else.
  const X509_NAME* subject = X509_get_subject_name(cert);
  EXPECT_EQ(NameEntries(subject, NID_organizationName), std::vector<std::string>{"Mirabon"});
  EXPECT_EQ(NameEntries(subject, NID_commonName), std::vector<std::string>{"localhost"});
  // The two checks above look only at their own entry types; the total rules out an entry of any
  // other type.
  EXPECT_EQ(X509_NAME_entry_count(subject), 2);

  // Self-signed: its own issuer, signed with its own key.
  EXPECT_EQ(X509_NAME_cmp(X509_get_issuer_name(cert), subject), 0);
  EVP_PKEY* key = X509_get0_pubkey(cert);
  ASSERT_NE(key, nullptr);
  // X509_verify checks only the signature, while X509_check_issued compares names and
  // issuer-related extensions without checking the signature, so both are needed.
  EXPECT_EQ(X509_verify(cert, key), 1);
  EXPECT_EQ(X509_check_issued(cert, cert), X509_V_OK);

  // An ECDSA key on the NIST P-521 curve.
  EXPECT_EQ(EVP_PKEY_get_base_id(key), EVP_PKEY_EC);
  char group[64] = {};
  size_t group_size = 0;
  ASSERT_EQ(EVP_PKEY_get_group_name(key, group, sizeof group, &group_size), 1);
  EXPECT_EQ(std::string(group), SN_secp521r1);

  // Serial: a non-negative number below 2^128.
  BnPtr serial(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr));
  // ASN1_INTEGER_to_BN allocates a new number when given no target, and `serial` owns it.
  ASSERT_TRUE(serial);
  EXPECT_FALSE(BN_is_negative(serial.get()));
  // 2^128 itself needs 129 bits, so a limit of 128 bits admits exactly the values below it.
  EXPECT_LE(BN_num_bits(serial.get()), 128);

  // Valid from 30 seconds before the plug-in started, for 30 years.
  const time_t not_before = ToTime(X509_get0_notBefore(cert));
  const time_t not_after = ToTime(X509_get0_notAfter(cert));
  // Allows one second of slack below and ten above for the start-up. If the start was at 1000, any
  // value from 969 to 980 passes.
  EXPECT_GE(not_before, announced.started - kBackdateSeconds - 1);
  EXPECT_LE(not_before, announced.started - kBackdateSeconds + 10);
  // The lifetime counts from the moment before backdating, so the whole window is 946728000 + 30 =
  // 946728030 seconds.
  EXPECT_EQ(not_after - not_before, kLifetimeSeconds + kBackdateSeconds);

  // Key usage: digital signature, key encipherment, key agreement and
  // certificate signing, and nothing else.
  ASSERT_NE(X509_get_extension_flags(cert) & EXFLAG_KUSAGE, 0u);
  EXPECT_EQ(X509_get_key_usage(cert),
            static_cast<uint32_t>(KU_DIGITAL_SIGNATURE | KU_KEY_ENCIPHERMENT | KU_KEY_AGREEMENT |
                                  KU_KEY_CERT_SIGN));

  // Extended key usage: client authentication, then server authentication.
  auto* extended =
      static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(cert, NID_ext_key_usage, nullptr, nullptr));
  // Null when the extension is absent or occurs more than once. Otherwise the decoded copy belongs
  // to this test and must be freed.
  ASSERT_NE(extended, nullptr);
  std::vector<int> purposes;
  for (int i = 0; i < sk_ASN1_OBJECT_num(extended); ++i) {
    purposes.push_back(OBJ_obj2nid(sk_ASN1_OBJECT_value(extended, i)));
  }
  EXTENDED_KEY_USAGE_free(extended);
  // Comparing vectors also checks the order and rejects extra or repeated purposes.
  EXPECT_EQ(purposes, (std::vector<int>{NID_client_auth, NID_server_auth}));

  // Basic constraints present: a certificate authority.
  auto* constraints = static_cast<BASIC_CONSTRAINTS*>(
      X509_get_ext_d2i(cert, NID_basic_constraints, nullptr, nullptr));
  ASSERT_NE(constraints, nullptr);
  EXPECT_NE(constraints->ca, 0);
  BASIC_CONSTRAINTS_free(constraints);
  EXPECT_NE(X509_get_extension_flags(cert) & EXFLAG_CA, 0u);

  // Subject alternative names: the one DNS name "localhost".
  auto* names =
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  ASSERT_NE(names, nullptr);
  std::vector<std::string> dns;
  int others = 0;
  for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
    // `d` is a union, so `dNSName` may be read only for this type; other kinds of name are just
    // counted.
    if (name->type != GEN_DNS) {
      ++others;
      continue;
    }
    // Copied with an explicit length, so an embedded nul would show in the comparison, and the
    // text outlives the free below.
    dns.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(name->d.dNSName)),
                     static_cast<size_t>(ASN1_STRING_length(name->d.dNSName)));
  }
  GENERAL_NAMES_free(names);
  EXPECT_EQ(dns, std::vector<std::string>{"localhost"});
  EXPECT_EQ(others, 0);
  // Matches the name as a TLS client would; a length of 0 makes OpenSSL measure the text itself.
  EXPECT_EQ(X509_check_host(cert, "localhost", 0, 0, nullptr), 1);
}

// Each start makes its own key and serial number.
TEST(ServerCertificateTest, EachStartMakesAFreshKeyAndSerial) {
  const Announced first = StartAndReadCertificate();
  const Announced second = StartAndReadCertificate();
  ASSERT_TRUE(first.cert && second.cert);
  // EVP_PKEY_eq returns 1 only for equal keys, and 0 or a negative value otherwise, so the test is
  // against 1.
  EXPECT_NE(EVP_PKEY_eq(X509_get0_pubkey(first.cert.get()), X509_get0_pubkey(second.cert.get())),
            1);
  EXPECT_NE(ASN1_INTEGER_cmp(X509_get0_serialNumber(first.cert.get()),
                             X509_get0_serialNumber(second.cert.get())),
            0);
}

}  // namespace
}  // namespace zestor::security
