// The release executable on a machine that has nothing else: started under
// chroot in a root that holds only it, the C library files it names, /tmp,
// /dev/null and /dev/urandom, it completes the host's mutual TLS handshake
// through its socket under the root's /tmp, answers calls that reach the
// regular expressions, the IP parser, YAML, the Unicode character data, the
// arbitrary-precision numbers and (for the provider's logger name) the
// UTS #46 mapping, and ends with status 0 on Shutdown.
//
// It needs root's privileges (chroot, device nodes). Without them it is
// skipped, except under CI (CI=true), where it fails.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/internal/plugin/grpc_controller.grpc.pb.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "tests/release/bare_root.h"
#include "tools/host/channel.h"
#include "tools/host/client_certificate.h"
#include "tools/host/host_environment.h"
#include "tools/host/plugin_process.h"
#include "tools/host/testing/plugin_under_test.h"

namespace zestor::release {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kTimeout = 10s;

// A MessagePack text item (fixstr, str 8 or str 16).
std::string Str(const std::string& text) {
  std::string out;
  if (text.size() < 32) {
    out.push_back(static_cast<char>(0xa0 | text.size()));
  } else if (text.size() < 256) {
    out += {'\xd9', static_cast<char>(text.size())};
  } else {
    out += {'\xda', static_cast<char>(text.size() >> 8), static_cast<char>(text.size() & 0xff)};
  }
  return out + text;
}

struct CallCase {
  const char* function;
  std::vector<std::string> arguments;  // MessagePack items
  bool want;
};

// 40 digits: far beyond a 64-bit float's 17, so the two differ only when
// the numbers are compared at full precision.
constexpr char kBig[] = "1234567890123456789012345678901234567890";
constexpr char kBigPlusOne[] = "1234567890123456789012345678901234567891";

const std::vector<CallCase>& Calls() {
  static const std::vector<CallCase> cases = {
      {"regex", {Str("^\\pL+ \\d+$"), Str("Straße 42")}, true},
      {"regex", {Str("^[a-z]+$"), Str("abc1")}, false},
      {"ip", {Str("2001:db8::1")}, true},
      {"ip", {Str("192.0.2.01")}, false},
      {"valid_yaml", {Str("a: 1\nb: [x, y]")}, true},
      {"valid_yaml", {Str("a: 1\na: 2")}, false},
      {"lowercased", {Str("élan straße")}, true},
      {"lowercased", {Str("Élan")}, false},   // U+00C9, an uppercase letter
      {"lowercased", {Str("ǅemal")}, false},  // U+01C5, a titlecase letter
      {"between", {Str("1e39"), Str("1e40"), Str(kBig)}, true},
      {"between", {Str(kBig), Str(kBig), Str(kBig)}, true},
      {"between", {Str(kBig), Str(kBig), Str(kBigPlusOne)}, false},
  };
  return cases;
}

class BareRootTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (HasFailure() && process_) {
      std::cerr << "plug-in standard error:\n" << process_->Stderr();
    }
  }

  std::unique_ptr<host::PluginProcess> process_;
};

TEST_F(BareRootTest, ServesMutualTLSCallsAndShutsDown) {
  const std::optional<std::string> executable = host::PluginOverride();
  ASSERT_TRUE(executable) << host::kTestPluginVariable
                          << " must name the release executable under test";

  zestor::Result<host::TempDir> scratch = host::TempDir::Make("zestor-bare-probe-");
  ASSERT_TRUE(scratch.ok()) << scratch.error().Message();
  if (const std::optional<std::string> why = WhyNoBareRoot(scratch->path())) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") {
      FAIL() << "the bare root needs root's privileges under CI: " << *why;
    }
    GTEST_SKIP() << "the bare root needs root's privileges: " << *why;
  }

  zestor::Result<BareRoot> root = MakeBareRoot(*executable);
  ASSERT_TRUE(root.ok()) << root.error().Message();
  std::cout << "bare root " << root->dir.path() << ":";
  for (const std::string& file : root->files) std::cout << " " << file;
  std::cout << " /tmp /dev/null /dev/urandom\n";

  zestor::Result<host::ClientCertificate> client = host::GenerateClientCertificate();
  ASSERT_TRUE(client.ok()) << client.error().Message();
  host::HostEnvironment env;
  env.socket_dir = "/tmp";
  env.client_cert_pem = client->cert_pem;
  env.extra["TMPDIR"] = "/tmp";
  zestor::Result<std::unique_ptr<host::PluginProcess>> started =
      host::PluginProcess::StartInRoot({root->executable, {}, env.Build()}, root->dir.path());
  ASSERT_TRUE(started.ok()) << started.error().Message();
  process_ = std::move(started).value();

  zestor::Result<host::Handshake> handshake = process_->ReadHandshake(kTimeout);
  ASSERT_TRUE(handshake.ok()) << handshake.error().Message();
  EXPECT_EQ(handshake->app_protocol_version, 6);
  ASSERT_FALSE(handshake->server_cert_base64.empty()) << "the handshake offers no mutual TLS";
  ASSERT_EQ(handshake->address.rfind("/tmp/", 0), 0u) << handshake->address;
  // The socket as this process, outside the root, sees it.
  host::Handshake outside = *handshake;
  outside.address = root->dir.path() + handshake->address;
  zestor::Result<std::shared_ptr<grpc::Channel>> channel =
      host::ConnectAndWait(outside, *client, kTimeout);
  ASSERT_TRUE(channel.ok()) << channel.error().Message();

  auto provider = ovplugin6::Provider::NewStub(*channel);
  for (const CallCase& c : Calls()) {
    SCOPED_TRACE(c.function + std::string(" ") + std::to_string(&c - Calls().data()));
    ovplugin6::CallFunction_Request request;
    request.set_name(c.function);
    for (const std::string& argument : c.arguments) request.add_arguments()->set_msgpack(argument);
    ovplugin6::CallFunction_Response response;
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + kTimeout);
    const grpc::Status status = provider->CallFunction(&context, request, &response);
    ASSERT_TRUE(status.ok()) << status.error_message();
    EXPECT_FALSE(response.has_error()) << response.error().text();
    EXPECT_EQ(response.result().msgpack(), c.want ? "\xc3" : "\xc2");
  }

  auto controller = ::plugin::GRPCController::NewStub(*channel);
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + kTimeout);
  ::plugin::Empty empty;
  // The plug-in stops at once, so the call itself may end without an answer.
  (void)controller->Shutdown(&context, empty, &empty);
  const std::optional<host::ExitStatus> status = process_->Wait(kTimeout);
  ASSERT_TRUE(status.has_value()) << "still running after Shutdown";
  EXPECT_TRUE(status->exited && status->code == 0) << status->ToString();
  EXPECT_FALSE(std::filesystem::exists(outside.address)) << "the socket was left behind";
}

}  // namespace
}  // namespace zestor::release
