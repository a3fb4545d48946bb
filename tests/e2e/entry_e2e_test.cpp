// The executable's entry: the magic cookie check, the command line and
// managed-debug mode, each run as its own process.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "plugin/internal/plugin/grpc_controller.grpc.pb.h"
#include "tests/e2e/e2e_support.h"
#include "tools/host/channel.h"
#include "tools/host/temp_dir.h"

namespace zestor::e2e {
namespace {

// Runs the plug-in executable as a child process and judges it from outside by its exit status,
// its output texts and its socket file. Start turns an argument list and a host environment into a
// running process. The refusal tests then wait for it to end by itself. The tests that reach a
// serving plug-in first turn its printed reattach lines into a handshake and only then stop it,
// since the socket path is needed to check that the file is gone afterwards.
constexpr char kNotAPluginMessage[] =
    "This binary is a plugin. These are not meant to be executed directly.\n"
    "Please execute the program that consumes these plugins, which will\n"
    "load any plugins automatically\n";

// A started process with a private temporary directory for its socket.
struct StartedPlugin {
  // Must stay declared before process: members are destroyed in reverse order, so the process
  // object goes first and the directory that holds its socket goes last.
  host::TempDir dir;
  std::unique_ptr<host::PluginProcess> process;
};

// Nullopt (after reporting why) when the process could not be started.
std::optional<StartedPlugin> Start(const std::vector<std::string>& args,
                                   host::HostEnvironment env) {
  zestor::Result<host::TempDir> dir = host::TempDir::Make("zestor-e2e-");
  if (!dir.ok()) {
    ADD_FAILURE() << dir.error().Message();
    return std::nullopt;
  }
  // env is a copy, so the caller's environment stays as it was. The entry must be set before
  // env.Build() below, which produces the variables handed to the child.
  env.extra["TMPDIR"] = dir->path();
  zestor::Result<std::unique_ptr<host::PluginProcess>> process =
      host::PluginProcess::Start({ProviderExecutable(), args, env.Build()});
  if (!process.ok()) {
    ADD_FAILURE() << process.error().Message();
    return std::nullopt;
  }
  return StartedPlugin{std::move(dir).value(), std::move(process).value()};
}

// What a user's shell gives: no cookie and no host variables.
host::HostEnvironment WithoutCookie() {
  host::HostEnvironment env;
  env.magic_cookie = std::nullopt;
  env.protocol_versions.clear();
  return env;
}

TEST(EntryTest, WithoutTheCookieItSaysItIsAPluginAndExitsWithOne) {
  struct Case {
    const char* name;
    std::optional<std::string> cookie;
  };
  for (const Case& c : std::vector<Case>{
           {"missing", std::nullopt}, {"empty", ""}, {"different", std::string(64, 'a')}}) {
    SCOPED_TRACE(c.name);
    host::HostEnvironment env;
    env.magic_cookie = c.cookie;
    std::optional<StartedPlugin> started = Start({}, env);
    ASSERT_TRUE(started.has_value());
    StartedPlugin& run = *started;
    std::optional<host::ExitStatus> status = run.process->Wait(kTimeout);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 1) << status->ToString();
    // Equality, not a search: a log line before or after the message would fail the test.
    EXPECT_EQ(run.process->Stderr(), kNotAPluginMessage);
    EXPECT_EQ(run.process->Stdout(), "");
  }
}

TEST(EntryTest, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    int want_status;
    std::string want_stderr_start;  // the whole text for status 1: the cookie message
  };
  const std::string usage_start = "Usage of ";
  // An unknown flag is named with one dash and without its value, so --nope=1 is reported as
  // -nope. A third dash, or nothing before the equals sign, is bad syntax. Parsing ends at the
  // first argument that is not a flag (serve, or a lone dash) and after --, so the -x behind them
  // is not looked at. In the last case the trailing -debug is skipped the same way; if it were
  // read, the process would serve instead of exiting with 1.
  const std::vector<Case> cases = {
      {{"-x"}, 2, "flag provided but not defined: -x\nUsage of "},
      {{"--nope=1"}, 2, "flag provided but not defined: -nope\nUsage of "},
      {{"-debug=maybe"}, 2, "invalid boolean value \"maybe\" for -debug: parse error\nUsage of "},
      {{"-debug="}, 2, "invalid boolean value \"\" for -debug: parse error\nUsage of "},
      {{"---debug"}, 2, "bad flag syntax: ---debug\nUsage of "},
      {{"-=x"}, 2, "bad flag syntax: -=x\nUsage of "},
      {{"-h"}, 0, usage_start},
      {{"-help"}, 0, usage_start},
      {{"--help"}, 0, usage_start},
      // These parse into normal mode, which then finds no cookie.
      {{}, 1, kNotAPluginMessage},
      {{"-debug=false"}, 1, kNotAPluginMessage},
      {{"--debug=0"}, 1, kNotAPluginMessage},
      {{"-debug=F"}, 1, kNotAPluginMessage},
      {{"serve", "-x"}, 1, kNotAPluginMessage},
      {{"-", "-x"}, 1, kNotAPluginMessage},
      {{"--", "-x"}, 1, kNotAPluginMessage},
      {{"-debug=false", "extra", "-debug"}, 1, kNotAPluginMessage},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& arg : c.args) name += arg + " ";
    SCOPED_TRACE(name);
    std::optional<StartedPlugin> started = Start(c.args, WithoutCookie());
    ASSERT_TRUE(started.has_value());
    StartedPlugin& run = *started;
    std::optional<host::ExitStatus> status = run.process->Wait(kTimeout);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == c.want_status) << status->ToString();
    const std::string err = run.process->Stderr();
    // Only the status 1 text is known in full. The other texts are checked by their start, where
    // rfind with position 0 gives 0 only for a prefix match, and by the -debug entry of the usage
    // list.
    if (c.want_status == 1) {
      EXPECT_EQ(err, c.want_stderr_start);
    } else {
      EXPECT_EQ(err.rfind(c.want_stderr_start, 0), 0u) << err;
      EXPECT_NE(err.find("  -debug\n"), std::string::npos) << err;
    }
    EXPECT_EQ(run.process->Stdout(), "");
  }
}

// The four lines of managed-debug mode, and the reattach JSON in them.
struct Reattach {
  // Doubles as the success mark: ReadReattachLines leaves it empty when it gives up, and the tests
  // assert that it is not empty before they go on.
  std::string json;
  host::Handshake handshake;  // the address to connect to, no TLS
  int pid = 0;
};

Reattach ReadReattachLines(host::PluginProcess& process, const std::string& socket_dir) {
  zestor::Result<std::vector<std::string>> lines = process.ReadStdoutLines(4, kTimeout);
  if (!lines.ok()) {
    ADD_FAILURE() << lines.error().Message();
    return {};
  }
  EXPECT_EQ((*lines)[0],
            "Provider started. To attach Orvane CLI, set the OV_REATTACH_PROVIDERS environment "
            "variable with the following:");
  EXPECT_EQ((*lines)[1], "");
  EXPECT_EQ((*lines)[3], "");
  // Three groups are captured: 1 the whole JSON object, 2 the process id, 3 the socket path.
  // regex_match demands the entire line, from the leading tab to the closing quote. The path group
  // excludes both quote characters, since a double quote would end the JSON string and a single
  // one the shell word.
  const std::regex shell_line(
      "\tOV_REATTACH_PROVIDERS='(\\{\"registry\\.orvane\\.io/mirabon/zestor\":\\{"
      "\"Protocol\":\"grpc\",\"ProtocolVersion\":6,\"Pid\":([0-9]+),\"Test\":true,"
      "\"Addr\":\\{\"Network\":\"unix\",\"String\":\"([^\"']+)\"\\}\\}\\})'");
  std::smatch match;
  if (!std::regex_match((*lines)[2], match, shell_line)) {
    ADD_FAILURE() << "shell line: " << (*lines)[2];
    return {};
  }
  Reattach reattach;
  reattach.json = match[1];
  reattach.pid = std::stoi(match[2]);
  reattach.handshake.network = "unix";
  reattach.handshake.address = match[3];
  reattach.handshake.protocol = "grpc";
  EXPECT_EQ(std::filesystem::path(reattach.handshake.address).parent_path(),
            std::filesystem::path(socket_dir));
  return reattach;
}

// Makes one real call, between(1, 10, 5), and compares the result with 0xc3, the MessagePack byte
// for true. A failed connection, RPC or function gives false just as a wrong answer does, so one
// check in the caller covers the whole path.
bool BetweenIsTrue(const host::Handshake& handshake) {
  zestor::Result<std::shared_ptr<grpc::Channel>> channel =
      host::ConnectAndWait(handshake, std::nullopt, kTimeout);
  if (!channel.ok()) return false;
  auto provider = ovplugin6::Provider::NewStub(*channel);
  grpc::ClientContext context;
  SetDeadline(context);
  ovplugin6::CallFunction_Response response;
  const grpc::Status status = provider->CallFunction(
      &context, CallRequest("between", {MsgPackFixInt(1), MsgPackFixInt(10), MsgPackFixInt(5)}),
      &response);
  return status.ok() && !response.has_error() && response.result().msgpack() == "\xc3";
}

TEST(ManagedDebugTest, PrintsTheReattachLinesServesAndEndsOnInterrupt) {
  for (const char* flag : {"-debug", "-debug=true", "--debug=1"}) {
    SCOPED_TRACE(flag);
    // A user starts it: no cookie, no host variables.
    std::optional<StartedPlugin> started = Start({flag}, WithoutCookie());
    ASSERT_TRUE(started.has_value());
    StartedPlugin& run = *started;
    const Reattach reattach = ReadReattachLines(*run.process, run.dir.path());
    ASSERT_FALSE(reattach.json.empty());
    EXPECT_EQ(reattach.pid, run.process->pid());
    EXPECT_TRUE(std::filesystem::is_socket(reattach.handshake.address));
    EXPECT_TRUE(BetweenIsTrue(reattach.handshake));

    // A true value from Signal counts as a failure to send, hence ASSERT_FALSE; without the
    // interrupt the wait below would run into its timeout.
    ASSERT_FALSE(run.process->Signal(SIGINT));
    std::optional<host::ExitStatus> status = run.process->Wait(kTimeout);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 0) << status->ToString();
    EXPECT_FALSE(std::filesystem::exists(reattach.handshake.address));
    // The 3 is what follows the JSON: the closing single quote, the newline of the third line and
    // the newline of the empty fourth. With the JSON at offset 130 and 150 bytes long, standard
    // output must be 283 bytes.
    EXPECT_EQ(run.process->Stdout().size(),
              run.process->Stdout().find(reattach.json) + reattach.json.size() + 3)
        << "nothing follows the four lines";
  }
}

TEST(ManagedDebugTest, ShutdownEndsItWithStatusZero) {
  std::optional<StartedPlugin> started = Start({"-debug"}, WithoutCookie());
  ASSERT_TRUE(started.has_value());
  StartedPlugin& run = *started;
  const Reattach reattach = ReadReattachLines(*run.process, run.dir.path());
  ASSERT_FALSE(reattach.json.empty());
  zestor::Result<std::shared_ptr<grpc::Channel>> channel =
      host::ConnectAndWait(reattach.handshake, std::nullopt, kTimeout);
  ASSERT_TRUE(channel.ok()) << channel.error().Message();
  auto controller = ::plugin::GRPCController::NewStub(*channel);
  grpc::ClientContext context;
  SetDeadline(context);
  ::plugin::Empty request;
  ::plugin::Empty response;
  // The stop cuts this very call off; the exit status is what counts.
  (void)controller->Shutdown(&context, request, &response);
  std::optional<host::ExitStatus> status = run.process->Wait(kTimeout);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited && status->code == 0) << status->ToString();
  EXPECT_FALSE(std::filesystem::exists(reattach.handshake.address));
}

TEST(ManagedDebugTest, ASocketThatCannotBeMadeEndsInTheTimeOutWrittenByTheProcessLogger) {
  host::HostEnvironment env = WithoutCookie();
  // Start still supplies a usable TMPDIR, so the expected failure depends on socket_dir being the
  // one the plug-in uses.
  env.socket_dir = "/nonexistent/zestor-e2e";
  std::optional<StartedPlugin> started = Start({"-debug"}, env);
  ASSERT_TRUE(started.has_value());
  StartedPlugin& run = *started;
  // The plug-in's own wait for a reattach configuration has to run out before kTimeout, or no
  // status arrives here.
  std::optional<host::ExitStatus> status = run.process->Wait(kTimeout);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited && status->code == 1) << status->ToString();
  EXPECT_EQ(run.process->Stdout(), "");
  const std::string err = run.process->Stderr();
  EXPECT_NE(err.find("\"@message\":\"plugin init error\""), std::string::npos) << err;
  // The last line: local date and time, then the error's text, once.
  const std::regex last_line(
      "(^|\n)[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "
      "timeout waiting on reattach configuration\n$");
  EXPECT_TRUE(std::regex_search(err, last_line)) << err;
  // First and last occurrence at the same offset means the text appears once; the regex above has
  // already ruled out that both are npos.
  EXPECT_EQ(err.find("timeout waiting"), err.rfind("timeout waiting")) << err;
}

}  // namespace
}  // namespace zestor::e2e
