// The plug-in's unix socket: its group and permissions when the host names
// a group, and that nothing of it is left in the socket directory, however
// the plug-in ends.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "internal/provider/function_catalogue.h"
#include "plugin/internal/plugin/grpc_controller.grpc.pb.h"
#include "tests/security/security_support.h"
#include "tools/host/channel.h"
#include "tools/host/client_certificate.h"

namespace zestor::security {
namespace {

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

void Shutdown(const host::Handshake& handshake) {
  zestor::Result<std::shared_ptr<grpc::Channel>> channel =
      host::ConnectAndWait(handshake, std::nullopt, kTimeout);
  ASSERT_TRUE(channel.ok()) << channel.error().Message();
  auto controller = ::plugin::GRPCController::NewStub(*channel);
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + kTimeout);
  ::plugin::Empty empty;
  // The stop may cut this very call off; the exit is what counts.
  (void)controller->Shutdown(&context, empty, &empty);
}

bool Serves(const host::Handshake& handshake) {
  zestor::Result<std::shared_ptr<grpc::Channel>> channel =
      host::ConnectAndWait(handshake, std::nullopt, kTimeout);
  if (!channel.ok()) return false;
  ovplugin6::GetFunctions_Response response;
  return GetFunctions(*channel, kTimeout, &response).ok() &&
         static_cast<size_t>(response.functions_size()) == provider::CheckFunctionCount();
}

// A group other than this process's own, that this process may give a file
// it owns: any group for root, else a supplementary one; 0 when none.
gid_t ForeignGroup() {
  if (::geteuid() == 0) return 4242;
  std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
  groups.resize(static_cast<size_t>(
      std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
  for (gid_t gid : groups) {
    if (gid != ::getegid()) return gid;
  }
  return 0;
}

// The name of an existing group whose id is not this process's own and
// that this process may use; empty when there is none.
std::string ForeignGroupName() {
  const gid_t wanted = ForeignGroup();
  if (wanted == 0) return "";
  if (::geteuid() != 0) {
    const group* entry = ::getgrgid(wanted);
    return entry != nullptr ? entry->gr_name : "";
  }
  std::string name;
  ::setgrent();
  while (const group* entry = ::getgrent()) {
    if (entry->gr_gid != ::getegid()) {
      name = entry->gr_name;
      break;
    }
  }
  ::endgrent();
  return name;
}

TEST(SocketTest, ANamedGroupOwnsTheSocketWithPermissions0660) {
  struct Case {
    std::string group;  // the variable's value
    gid_t want_gid;
  };
  std::vector<Case> cases;
  if (const gid_t gid = ForeignGroup(); gid != 0) cases.push_back({std::to_string(gid), gid});
  if (const std::string name = ForeignGroupName(); !name.empty()) {
    cases.push_back({name, ::getgrnam(name.c_str())->gr_gid});
  }
  // The process's own group still gets the permissions.
  cases.push_back({std::to_string(::getegid()), ::getegid()});

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("PLUGIN_UNIX_SOCKET_GROUP=") + c.group);
    host::HostEnvironment env;
    env.extra["PLUGIN_UNIX_SOCKET_GROUP"] = c.group;
    zestor::Result<StartedPlugin> plugin = StartPlugin(env);
    ASSERT_TRUE(plugin.ok()) << plugin.error().Message();
    zestor::Result<host::Handshake> handshake = plugin->process->ReadHandshake(kTimeout);
    ASSERT_TRUE(handshake.ok()) << handshake.error().Message();
    struct stat info {};
    ASSERT_EQ(::lstat(handshake->address.c_str(), &info), 0) << handshake->address;
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0660u);
    EXPECT_EQ(info.st_gid, c.want_gid);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_TRUE(Serves(*handshake));
    Shutdown(*handshake);
    std::optional<host::ExitStatus> status = plugin->process->Wait(kTimeout);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 0) << status->ToString();
    EXPECT_EQ(Entries(plugin->dir.path()), std::vector<std::string>{});
  }
}

// Every way a serving plug-in ends takes its socket with it; interrupts do
// not end it.
TEST(SocketTest, TheSocketGoesWithThePlugin) {
  struct Case {
    const char* name;
    bool mutual_tls;
    std::vector<int> signals;  // sent in order; Shutdown when the last is 0
    bool want_exit_zero;       // else killed by the last signal
  };
  const std::vector<Case> cases = {
      {"Shutdown", false, {0}, true},
      {"Shutdown under mutual TLS", true, {0}, true},
      // The first interrupt follows the handshake line at once.
      {"interrupts are ignored, then Shutdown", false, {SIGINT, SIGINT, SIGINT, 0}, true},
      {"SIGTERM", false, {SIGTERM}, false},
      {"SIGTERM under mutual TLS", true, {SIGTERM}, false},
      {"interrupts, then SIGTERM", false, {SIGINT, SIGTERM}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::HostEnvironment env;
    std::optional<host::ClientCertificate> client;
    if (c.mutual_tls) {
      zestor::Result<host::ClientCertificate> generated = host::GenerateClientCertificate();
      ASSERT_TRUE(generated.ok());
      client = *generated;
      env.client_cert_pem = client->cert_pem;
    }
    zestor::Result<StartedPlugin> plugin = StartPlugin(env);
    ASSERT_TRUE(plugin.ok()) << plugin.error().Message();
    host::PluginProcess& process = *plugin->process;
    zestor::Result<host::Handshake> handshake = process.ReadHandshake(kTimeout);
    ASSERT_TRUE(handshake.ok()) << handshake.error().Message();
    ASSERT_TRUE(std::filesystem::is_socket(handshake->address));

    int interrupts = 0;
    for (int signal : c.signals) {
      if (signal == 0) {
        zestor::Result<std::shared_ptr<grpc::Channel>> channel =
            host::ConnectAndWait(*handshake, client, kTimeout);
        ASSERT_TRUE(channel.ok()) << channel.error().Message();
        auto controller = ::plugin::GRPCController::NewStub(*channel);
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + kTimeout);
        ::plugin::Empty empty;
        (void)controller->Shutdown(&context, empty, &empty);
        continue;
      }
      ASSERT_FALSE(process.Signal(signal));
      if (signal == SIGINT) {
        // Logged, then ignored: the plug-in still serves on its socket.
        ++interrupts;
        EXPECT_TRUE(process.WaitForStderr(std::string("\"count\":") + std::to_string(interrupts),
                                          kTimeout));
        EXPECT_TRUE(std::filesystem::is_socket(handshake->address));
      }
    }
    std::optional<host::ExitStatus> status = process.Wait(kTimeout);
    ASSERT_TRUE(status.has_value()) << "still running";
    if (c.want_exit_zero) {
      EXPECT_TRUE(status->exited && status->code == 0) << status->ToString();
    } else {
      EXPECT_TRUE(!status->exited && status->signal == c.signals.back()) << status->ToString();
    }
    EXPECT_EQ(Entries(plugin->dir.path()), std::vector<std::string>{});
    if (HasFailure()) std::cerr << "plug-in standard error:\n" << process.Stderr();
  }
}

// A host environment the plug-in cannot serve with: it ends (or, with a
// client certificate it cannot read, serves nobody until it is terminated)
// and leaves nothing in the socket directory.
TEST(SocketTest, ABrokenHostEnvironmentLeavesNoSocket) {
  struct Case {
    const char* name;
    host::HostEnvironment env;
    bool serves;  // prints its handshake; ended with SIGTERM
    int want_exit;
    const char* want_stderr;
  };
  host::HostEnvironment no_cookie;
  no_cookie.magic_cookie = std::nullopt;
  host::HostEnvironment unknown_group;
  unknown_group.extra["PLUGIN_UNIX_SOCKET_GROUP"] = "zestor-no-such-group";
  host::HostEnvironment bad_certificate;
  bad_certificate.client_cert_pem =
      "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydA==\n"
      "-----END CERTIFICATE-----\n";
  host::HostEnvironment bad_versions;
  bad_versions.protocol_versions = "x,,-1,99999999999999999999";
  const std::vector<Case> cases = {
      {"no magic cookie", no_cookie, false, 1, "This binary is a plugin."},
      {"unknown socket group", unknown_group, false, 0, "\"@message\":\"plugin init error\""},
      {"unusable client certificate", bad_certificate, true, 0,
       "\"@message\":\"client cert provided but failed to parse\""},
      {"unusable protocol versions", bad_versions, true, 0, "server sent invalid plugin version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zestor::Result<StartedPlugin> plugin = StartPlugin(c.env);
    ASSERT_TRUE(plugin.ok()) << plugin.error().Message();
    host::PluginProcess& process = *plugin->process;
    if (c.serves) {
      zestor::Result<host::Handshake> handshake = process.ReadHandshake(kTimeout);
      ASSERT_TRUE(handshake.ok()) << handshake.error().Message();
      EXPECT_TRUE(std::filesystem::is_socket(handshake->address));
      ASSERT_FALSE(process.Signal(SIGTERM));
    }
    std::optional<host::ExitStatus> status = process.Wait(kTimeout);
    ASSERT_TRUE(status.has_value()) << "still running";
    if (c.serves) {
      EXPECT_TRUE(!status->exited && status->signal == SIGTERM) << status->ToString();
    } else {
      EXPECT_TRUE(status->exited && status->code == c.want_exit) << status->ToString();
      EXPECT_EQ(process.Stdout(), "");
    }
    EXPECT_NE(process.Stderr().find(c.want_stderr), std::string::npos) << process.Stderr();
    EXPECT_EQ(Entries(plugin->dir.path()), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace zestor::security
