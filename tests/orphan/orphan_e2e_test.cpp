// A plug-in whose host is gone shuts itself down. A small host starts the
// plug-in as the Orvane host does (cookie, mutual TLS), this test kills the
// host with SIGKILL and, as the subreaper that inherits the orphan, waits
// for it: it must end with status 0 within a second, its socket gone and its
// record saying why. A plug-in in managed debug belongs to a person, not to
// its parent: it keeps serving after the parent exits.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/text.h"
#include "plugin/internal/plugin/grpc_controller.grpc.pb.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "tools/host/channel.h"
#include "tools/host/temp_dir.h"
#include "tools/host/testing/plugin_under_test.h"

namespace zestor::orphan {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Generous for a start under an emulator; the limit the tests are about is
// kExitLimit.
constexpr auto kStartTimeout = 60s;
constexpr auto kExitLimit = 1s;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number of the first line of `log` that holds every one of `parts`;
// nullopt when none does.
std::optional<size_t> LineWith(const std::string& log, std::initializer_list<std::string> parts) {
  std::istringstream lines(log);
  std::string line;
  for (size_t number = 0; std::getline(lines, line); ++number) {
    bool all = true;
    for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
    if (all) return number;
  }
  return std::nullopt;
}

std::string DescribeWaitStatus(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

// The parent of `pid`, from /proc (the field after the parenthesised name).
int ParentOf(pid_t pid) {
  const std::string stat = ReadFile(zestor::Format("/proc/%d/stat", static_cast<int>(pid)));
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 1));
  std::string state;
  int parent = -1;
  rest >> state >> parent;
  return parent;
}

// The host's standard output, read line by line.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  ~LineReader() { ::close(fd_); }
  // The next line, or nullopt at the end of the output or after `timeout`.
  std::optional<std::string> Next(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    size_t end;
    while ((end = pending_.find('\n')) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd ready = {fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
        return std::nullopt;
      }
      char buffer[1024];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<size_t>(n));
    }
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return line;
  }

 private:
  int fd_;
  std::string pending_;
};

struct Launch {
  std::string mode;  // idle, call or debug
  bool stderr_pipe = false;
  bool refuse_pidfd = false;
};

class OrphanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Orphans of this process's descendants become its children.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    zestor::Result<host::TempDir> dir = host::TempDir::Make("zestor-orphan-");
    ASSERT_TRUE(dir.ok()) << dir.error().Message();
    dir_.emplace(std::move(dir).value());
    stderr_file_ = dir_->path() + "/plugin-stderr";
  }

  void TearDown() override {
    for (pid_t pid : {host_, plugin_}) {
      if (pid > 0 && ::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
    }
    if (HasFailure() && !stderr_file_.empty()) {
      std::cout << "plug-in standard error:\n" << ReadFile(stderr_file_);
    }
  }

  // Starts the host and waits until it reports the plug-in serving.
  void StartHost(const Launch& launch) {
    std::vector<std::string> args = {ZESTOR_ORPHAN_HOST_EXECUTABLE,
                                     "--plugin",
                                     host::PluginUnderTest(),
                                     "--socket-dir",
                                     dir_->path(),
                                     "--mode",
                                     launch.mode};
    if (launch.stderr_pipe) {
      args.push_back("--stderr-pipe");
    } else {
      args.insert(args.end(), {"--stderr-file", stderr_file_});
    }
    if (launch.refuse_pidfd) args.push_back("--refuse-pidfd");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    host_ = ::fork();
    ASSERT_GE(host_, 0);
    if (host_ == 0) {
      ::dup2(out[1], 1);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    host_out_.emplace(out[0]);

    std::optional<std::string> line = host_out_->Next(kStartTimeout);
    ASSERT_TRUE(line.has_value()) << "the host reported nothing";
    std::istringstream fields(*line);
    std::string word;
    fields >> word >> plugin_ >> address_;
    ASSERT_EQ(word, "plugin") << *line;
    ASSERT_GT(plugin_, 0) << *line;
    ASSERT_EQ(host_out_->Next(kStartTimeout), "ready");
  }

  struct End {
    int status = 0;
    Clock::duration after_kill{};
  };

  // Kills the host, then waits for the orphaned plug-in to end and reaps it.
  End KillHostAndWaitForPlugin() {
    End end;
    // Taken while the host lives; this process inherits the plug-in, so no
    // one else can reap it and its id cannot be reused meanwhile.
    const int plugin_fd = static_cast<int>(::syscall(SYS_pidfd_open, plugin_, 0));
    EXPECT_GE(plugin_fd, 0);
    const Clock::time_point killed = Clock::now();
    EXPECT_EQ(::kill(host_, SIGKILL), 0);
    EXPECT_EQ(::waitpid(host_, nullptr, 0), host_);
    host_ = -1;
    pollfd ended = {plugin_fd, POLLIN, 0};
    // Long past the limit, so that a late end is measured, not cut off.
    EXPECT_EQ(::poll(&ended, 1, 10000), 1) << "the plug-in still runs 10 s after its host died";
    end.after_kill = Clock::now() - killed;
    ::close(plugin_fd);
    int status = 0;
    if (::waitpid(plugin_, &status, ended.revents != 0 ? 0 : WNOHANG) == plugin_) plugin_ = -1;
    end.status = status;
    return end;
  }

  std::optional<host::TempDir> dir_;
  std::string stderr_file_;
  pid_t host_ = -1;
  pid_t plugin_ = -1;
  std::string address_;
  std::optional<LineReader> host_out_;
};

struct Case {
  const char* name;
  Launch launch;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class HostKilledTest : public OrphanTest, public ::testing::WithParamInterface<Case> {};

TEST_P(HostKilledTest, PluginEndsWithStatusZeroAndRemovesItsSocket) {
  const Launch& launch = GetParam().launch;
  ASSERT_NO_FATAL_FAILURE(StartHost(launch));
  ASSERT_TRUE(std::filesystem::exists(address_));
  ASSERT_EQ(ParentOf(plugin_), host_);
  const pid_t host = host_;

  const End end = KillHostAndWaitForPlugin();
  std::cout << "host killed to plug-in exit: "
            << std::chrono::duration<double, std::milli>(end.after_kill).count() << " ms\n";
  ASSERT_EQ(plugin_, -1) << "the plug-in did not end";
  EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0)
      << "plug-in ended with " << DescribeWaitStatus(end.status);
  EXPECT_LT(end.after_kill, kExitLimit);
  EXPECT_FALSE(std::filesystem::exists(address_));
  if (launch.mode == "call") {
    // The host's output ended without "answered": the call was under way.
    EXPECT_EQ(host_out_->Next(5s), std::nullopt);
  }
  if (launch.stderr_pipe) return;  // the record went to the dead host's pipe

  const std::string log = ReadFile(stderr_file_);
  const std::optional<size_t> gone =
      LineWith(log, {"\"@level\":\"info\",\"@message\":\"plugin host process is gone, "
                     "shutting down\",\"@timestamp\":",
                     zestor::Format("\"host_pid\":%d}", static_cast<int>(host))});
  ASSERT_TRUE(gone.has_value()) << log;
  EXPECT_EQ(LineWith(log, {"plugin watching host process by polling"}).has_value(),
            launch.refuse_pidfd)
      << log;
  if (launch.mode == "call") {
    // The handler still had the call when the plug-in saw its host gone.
    const std::optional<size_t> served =
        LineWith(log, {"\"@message\":\"Served request\"", "\"ov_rpc\":\"CallFunction\""});
    EXPECT_TRUE(!served || *served > *gone) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostKilledTest,
                         ::testing::Values(Case{"CallInFlight", {"call"}}, Case{"Idle", {"idle"}},
                                           Case{"CallInFlightStderrPipe", {"call", true}},
                                           Case{"IdleStderrPipe", {"idle", true}},
                                           Case{"PidfdRefusedParentPolled", {"idle", false, true}}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// In managed debug a person owns the plug-in: the parent that started it
// exits, and the plug-in still answers through the reattach address until
// it is shut down.
TEST_F(OrphanTest, ManagedDebugPluginOutlivesItsParent) {
  ASSERT_NO_FATAL_FAILURE(StartHost({"debug"}));
  int host_status = 0;
  ASSERT_EQ(::waitpid(host_, &host_status, 0), host_);
  host_ = -1;
  ASSERT_TRUE(WIFEXITED(host_status) && WEXITSTATUS(host_status) == 0)
      << "host ended with " << DescribeWaitStatus(host_status);
  // Past two polls of a parent watch, had there been one.
  std::this_thread::sleep_for(600ms);
  ASSERT_EQ(::waitpid(plugin_, nullptr, WNOHANG), 0) << "the plug-in ended with its parent";

  host::Handshake reattach;
  reattach.network = "unix";
  reattach.address = address_;
  reattach.protocol = "grpc";
  zestor::Result<std::shared_ptr<grpc::Channel>> channel =
      host::ConnectAndWait(reattach, std::nullopt, std::chrono::milliseconds(kStartTimeout));
  ASSERT_TRUE(channel.ok()) << channel.error().Message();
  auto provider = ovplugin6::Provider::NewStub(*channel);
  ovplugin6::CallFunction_Request request;
  request.set_name("between");
  for (const char* arg : {"\x01", "\x0a", "\x05"}) request.add_arguments()->set_msgpack(arg);
  ovplugin6::CallFunction_Response response;
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + 10s);
  const grpc::Status status = provider->CallFunction(&context, request, &response);
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(response.result().msgpack(), "\xc3");  // true

  auto controller = ::plugin::GRPCController::NewStub(*channel);
  grpc::ClientContext shutdown_context;
  shutdown_context.set_deadline(std::chrono::system_clock::now() + 10s);
  ::plugin::Empty empty;
  (void)controller->Shutdown(&shutdown_context, empty, &empty);
  int plugin_status = 0;
  ASSERT_EQ(::waitpid(plugin_, &plugin_status, 0), plugin_);
  plugin_ = -1;
  EXPECT_TRUE(WIFEXITED(plugin_status) && WEXITSTATUS(plugin_status) == 0)
      << "plug-in ended with " << DescribeWaitStatus(plugin_status);
  EXPECT_EQ(ReadFile(stderr_file_).find("host process is gone"), std::string::npos);
}

}  // namespace
}  // namespace zestor::orphan
