// The machine's OpenSSL configuration does not reach the plug-in's TLS: with
// OPENSSL_CONF naming a file that does not parse, one that fails, one that
// leaves OpenSSL without algorithms, or one whose TLS defaults no session of
// ours survives, the plug-in still starts, completes the mutual TLS handshake
// with the host's certificate, answers a call and ends with status 0 on
// Shutdown.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/security/security_support.h"
#include "tools/host/plugin_session.h"
#include "tools/host/temp_dir.h"

namespace zestor::security {
namespace {

struct ConfigCase {
  const char* id;  // the test's name
  const char* text;
};

// A plug-in that reads the file fails on each of these except the first
// (OpenSSL's own start-up reports nothing for a file it cannot parse unless
// told to): it ends before its handshake or refuses every connection.
const std::vector<ConfigCase>& ConfigCases() {
  static const std::vector<ConfigCase> cases = {
      // A section header without its closing bracket.
      {"DoesNotParse", "openssl_conf = openssl_init\n[openssl_init\nssl_conf = ssl_module\n"},
      // Parses, but names a section that is not there, with errors made fatal.
      {"FailsToLoad",
       "config_diagnostics = 1\n"
       "openssl_conf = openssl_init\n"
       "[openssl_init]\n"
       "ssl_conf = ssl_module\n"
       "[ssl_module]\n"
       "system_default = missing_section\n"},
      // Activates only the provider that offers no algorithms, so the default
      // one is never loaded.
      {"LoadsOnlyTheNullProvider",
       "openssl_conf = openssl_init\n"
       "[openssl_init]\n"
       "providers = provider_section\n"
       "[provider_section]\n"
       "null = null_section\n"
       "[null_section]\n"
       "activate = 1\n"},
      // The defaults of every TLS context: at most TLS 1.0 and no cipher that
      // encrypts (gRPC sets its own protocol range and TLS 1.2 ciphers over
      // these two), a TLS 1.3 suite that the client does not offer, and
      // signatures that the plug-in's P-521 key cannot make (either of these
      // two alone makes every handshake fail).
      {"RestrictsProtocolsAndCiphers",
       "openssl_conf = openssl_init\n"
       "[openssl_init]\n"
       "ssl_conf = ssl_module\n"
       "[ssl_module]\n"
       "system_default = restrictions\n"
       "[restrictions]\n"
       "MaxProtocol = TLSv1\n"
       "CipherString = eNULL\n"
       "Ciphersuites = TLS_AES_128_CCM_8_SHA256\n"
       "SignatureAlgorithms = RSA+SHA256\n"},
  };
  return cases;
}

void PrintTo(const ConfigCase& c, std::ostream* out) { *out << c.id; }

class OpenSslConfTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(OpenSslConfTest, TheFileIsNotRead) {
  zestor::Result<host::TempDir> dir = host::TempDir::Make("zestor-openssl-conf-");
  ASSERT_TRUE(dir.ok()) << dir.error().Message();
  const std::string path = dir->path() + "/openssl.cnf";
  std::ofstream(path) << GetParam().text;

  host::SessionOptions options;
  options.executable = ProviderExecutable();
  options.env.extra["OPENSSL_CONF"] = path;
  zestor::Result<std::unique_ptr<host::PluginSession>> session =
      host::PluginSession::Start(std::move(options));
  ASSERT_TRUE(session.ok()) << session.error().Message();
  EXPECT_FALSE((*session)->handshake().server_cert_base64.empty()) << "not mutual TLS";

  auto provider = ovplugin6::Provider::NewStub((*session)->channel());
  ovplugin6::CallFunction_Request request;
  request.set_name("between");
  for (int arg : {1, 10, 5}) request.add_arguments()->set_msgpack(MsgPackFixInt(arg));
  ovplugin6::CallFunction_Response response;
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + kTimeout);
  const grpc::Status status = provider->CallFunction(&context, request, &response);
  EXPECT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(response.result().msgpack(), "\xc3");  // true

  zestor::Result<host::ExitStatus> ended = (*session)->Shutdown(kTimeout);
  ASSERT_TRUE(ended.ok()) << ended.error().Message();
  EXPECT_TRUE(ended->exited && ended->code == 0) << ended->ToString();
  if (HasFailure()) std::cerr << "plug-in standard error:\n" << (*session)->process().Stderr();
}

INSTANTIATE_TEST_SUITE_P(Files, OpenSslConfTest, ::testing::ValuesIn(ConfigCases()),
                         [](const ::testing::TestParamInfo<ConfigCase>& info) {
                           return std::string(info.param.id);
                         });

}  // namespace
}  // namespace zestor::security
