// Automatic mutual TLS from the host's side: the plug-in serves only a client
// that presents the certificate the host handed it, while that certificate
// is valid, over TLS 1.2 or later; every refusal leaves it serving.
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "internal/provider/function_catalogue.h"
#include "tests/security/security_support.h"
#include "tests/security/test_certificate.h"
#include "tests/security/tls_probe.h"
#include "tools/host/channel.h"
#include "tools/host/handshake.h"

namespace zestor::security {
namespace {

constexpr std::chrono::seconds kDay{24 * 60 * 60};

// The host's key and its valid certificate, handed to the plug-in.
struct HostIdentity {
  std::string key_pem;
  host::ClientCertificate valid;
};

HostIdentity MakeHostIdentity(const char* curve = "P-521") {
  zestor::Result<std::string> key = GenerateKeyPem(curve);
  EXPECT_TRUE(key.ok()) << key.error().Message();
  if (!key.ok()) return {};
  zestor::Result<host::ClientCertificate> cert = SelfSignedCertificate(*key, -30s, kDay);
  EXPECT_TRUE(cert.ok()) << cert.error().Message();
  if (!cert.ok()) return {};
  return {*key, *cert};
}

host::ClientCertificate Certificate(const std::string& key_pem, std::chrono::seconds not_before,
                                    std::chrono::seconds not_after) {
  zestor::Result<host::ClientCertificate> cert =
      SelfSignedCertificate(key_pem, not_before, not_after);
  EXPECT_TRUE(cert.ok()) << cert.error().Message();
  return cert.ok() ? *cert : host::ClientCertificate{};
}

class MutualTLSTest : public ::testing::Test {
 protected:
  // Starts the plug-in trusting `pool_cert_pem` and reads its handshake.
  void Start(const std::string& pool_cert_pem) {
    host::HostEnvironment env;
    env.client_cert_pem = pool_cert_pem;
    zestor::Result<StartedPlugin> started = StartPlugin(env);
    ASSERT_TRUE(started.ok()) << started.error().Message();
    plugin_.emplace(std::move(started).value());
    zestor::Result<host::Handshake> handshake = plugin_->process->ReadHandshake(kTimeout);
    ASSERT_TRUE(handshake.ok()) << handshake.error().Message();
    handshake_ = *handshake;
    ASSERT_FALSE(handshake_.server_cert_base64.empty());
  }

  void TearDown() override {
    if (HasFailure() && plugin_) {
      std::cerr << "plug-in standard error:\n" << plugin_->process->Stderr();
    }
  }

  // A call over a new channel that presents `client` (plain text when
  // `tls` is false); the status tells whether the plug-in served it.
  grpc::Status Call(const std::optional<host::ClientCertificate>& client, bool tls = true,
                    std::chrono::milliseconds timeout = kRefusalTimeout) {
    host::Handshake handshake = handshake_;
    if (!tls) handshake.server_cert_base64.clear();
    zestor::Result<std::shared_ptr<grpc::Channel>> channel = host::Connect(handshake, client);
    if (!channel.ok()) return grpc::Status(grpc::StatusCode::INTERNAL, channel.error().Message());
    ovplugin6::GetFunctions_Response response;
    grpc::Status status = GetFunctions(*channel, timeout, &response);
    if (status.ok()) {
      EXPECT_EQ(static_cast<size_t>(response.functions_size()), provider::CheckFunctionCount());
    }
    return status;
  }

  void ExpectStillRunning() {
    ASSERT_TRUE(plugin_);
    EXPECT_FALSE(plugin_->process->Wait(0ms).has_value()) << "the plug-in ended";
  }

  std::optional<StartedPlugin> plugin_;
  host::Handshake handshake_;
};

TEST_F(MutualTLSTest, OnlyTheHostsValidCertificateIsServed) {
  const HostIdentity host_identity = MakeHostIdentity();
  ASSERT_FALSE(host_identity.key_pem.empty());
  zestor::Result<std::string> stranger_key = GenerateKeyPem();
  ASSERT_TRUE(stranger_key.ok());
  Start(host_identity.valid.cert_pem);

  struct Case {
    const char* name;
    std::optional<host::ClientCertificate> client;
    bool tls;
  };
  const std::vector<Case> cases = {
      {"no client certificate", std::nullopt, true},
      {"plain text", std::nullopt, false},
      // The same names as the host's certificate, but another key.
      {"a stranger's certificate", Certificate(*stranger_key, -30s, kDay), true},
      // The host's own key and names: these chain to the trusted
      // certificate, so only the validity check can refuse them.
      {"the host's key, expired", Certificate(host_identity.key_pem, -2 * kDay, -kDay), true},
      {"the host's key, not valid yet", Certificate(host_identity.key_pem, kDay, 2 * kDay), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const grpc::Status refused = Call(c.client, c.tls);
    EXPECT_EQ(refused.error_code(), grpc::StatusCode::UNAVAILABLE) << refused.error_message();
    // The plug-in goes on serving the host.
    const grpc::Status served = Call(host_identity.valid, true, kTimeout);
    EXPECT_TRUE(served.ok()) << served.error_message();
  }
  ExpectStillRunning();
}

// A certificate outside its validity window verifies against nothing, not
// even itself: a host that hands over such a certificate cannot connect.
TEST_F(MutualTLSTest, AHostCertificateOutsideItsValidityIsRefusedEvenWhenItIsThePool) {
  zestor::Result<std::string> key = GenerateKeyPem();
  ASSERT_TRUE(key.ok());
  struct Case {
    const char* name;
    std::chrono::seconds not_before;
    std::chrono::seconds not_after;
  };
  for (const Case& c :
       std::vector<Case>{{"expired", -2 * kDay, -kDay}, {"not valid yet", kDay, 2 * kDay}}) {
    SCOPED_TRACE(c.name);
    const host::ClientCertificate cert = Certificate(*key, c.not_before, c.not_after);
    Start(cert.cert_pem);
    const grpc::Status refused = Call(cert);
    EXPECT_EQ(refused.error_code(), grpc::StatusCode::UNAVAILABLE) << refused.error_message();
    ExpectStillRunning();
  }
}

// Below gRPC: the protocol versions the plug-in accepts, and the certificate
// it presents on the wire. The host here holds a P-256 certificate: the gRPC
// library's TLS 1.2 server offers only the P-256 group, and OpenSSL then
// refuses client certificates on other curves under TLS 1.2 ("wrong curve");
// the host's usual P-521 certificate is served under TLS 1.3 (above).
TEST_F(MutualTLSTest, TLSBelowVersionOnePointTwoAndClientsWithoutACertificateAreRefused) {
  const HostIdentity host_identity = MakeHostIdentity("P-256");
  ASSERT_FALSE(host_identity.key_pem.empty());
  Start(host_identity.valid.cert_pem);

  struct Case {
    const char* name;
    int version;
    std::optional<host::ClientCertificate> client;
    bool served;
  };
  const std::vector<Case> cases = {
      {"TLS 1.0", TLS1_VERSION, host_identity.valid, false},
      {"TLS 1.1", TLS1_1_VERSION, host_identity.valid, false},
      {"TLS 1.2", TLS1_2_VERSION, host_identity.valid, true},
      {"TLS 1.3", TLS1_3_VERSION, host_identity.valid, true},
      {"TLS 1.2 without a certificate", TLS1_2_VERSION, std::nullopt, false},
      {"TLS 1.3 without a certificate", TLS1_3_VERSION, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zestor::Result<TlsProbeResult> probe =
        ProbeTls(handshake_.address,
                 {.min_version = c.version, .max_version = c.version, .client = c.client});
    ASSERT_TRUE(probe.ok()) << probe.error().Message();
    EXPECT_EQ(probe->served, c.served) << probe->failure;
    // Every refusal is the plug-in's: this client offered the version.
    EXPECT_EQ(probe->failure.find("no protocols available"), std::string::npos) << probe->failure;
    if (c.served) {
      EXPECT_EQ(probe->version, c.version);
      // The certificate on the wire is the one the handshake line announced.
      EXPECT_EQ(Base64NoPadding(probe->peer_cert_der), handshake_.server_cert_base64);
    }
  }
  EXPECT_TRUE(Call(host_identity.valid, true, kTimeout).ok());
  ExpectStillRunning();
}

}  // namespace
}  // namespace zestor::security
