// zestor_orphan_host: a host that the orphan tests kill. It starts the
// plug-in as a host does, with the plug-in's standard error sent to a file or
// to a pipe that it reads itself, and reports on its standard output
//
//   plugin <pid> <socket path>
//   ready
//
// once the plug-in serves (and, with --mode call, once a call with a large
// argument has reached the plug-in's handler, by the trace record that says
// so); then it waits to be killed. It prints "answered" should that call be
// answered first. With --mode debug it
// starts the plug-in with -debug, reports the reattach address the same way
// and exits with status 0.
//
//   zestor_orphan_host --plugin PATH --socket-dir DIR --mode idle|call|debug
//                      (--stderr-file PATH | --stderr-pipe) [--refuse-pidfd]
//
// --refuse-pidfd starts the plug-in under a seccomp filter that refuses
// pidfd_open. Exit status 1 when the plug-in cannot be started or reached, 2
// on a usage error.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/text.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "tests/orphan/refuse_pidfd.h"
#include "tools/host/channel.h"
#include "tools/host/client_certificate.h"
#include "tools/host/handshake.h"
#include "tools/host/host_environment.h"

namespace {

constexpr auto kTimeout = std::chrono::seconds(30);
// The argument of the call under way when the host dies: large enough that
// its handler runs for a while (about 80 ms for not_empty on this size in
// an optimised build), small enough that it ends well within the time the
// plug-in has to exit.
constexpr size_t kLargeArgument = 32u << 20;

struct Options {
  std::string plugin;
  std::string socket_dir;
  std::string mode;
  std::string stderr_file;
  bool stderr_pipe = false;
  bool refuse_pidfd = false;
};

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "zestor_orphan_host: " << message << "\n";
  std::exit(1);
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    std::optional<std::string> v;
    if (flag == "--stderr-pipe") {
      options.stderr_pipe = true;
    } else if (flag == "--refuse-pidfd") {
      options.refuse_pidfd = true;
    } else if ((flag == "--plugin" || flag == "--socket-dir" || flag == "--mode" ||
                flag == "--stderr-file") &&
               (v = value())) {
      if (flag == "--plugin") options.plugin = *v;
      if (flag == "--socket-dir") options.socket_dir = *v;
      if (flag == "--mode") options.mode = *v;
      if (flag == "--stderr-file") options.stderr_file = *v;
    } else {
      return std::nullopt;
    }
  }
  const bool mode_known =
      options.mode == "idle" || options.mode == "call" || options.mode == "debug";
  if (options.plugin.empty() || options.socket_dir.empty() || !mode_known ||
      options.stderr_file.empty() == !options.stderr_pipe) {
    return std::nullopt;
  }
  return options;
}

struct Started {
  pid_t pid = -1;
  int stdout_fd = -1;
  int stderr_fd = -1;  // the pipe's reading end with --stderr-pipe, else -1
};

// Forks and execs the plug-in: standard output to a pipe, standard error to
// the file or a pipe, standard input from /dev/null, default signal
// handling, and the filter when asked.
Started StartPlugin(const Options& options, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) Fail("pipe");
  int err[2] = {-1, -1};
  if (options.stderr_pipe) {
    if (::pipe2(err, O_CLOEXEC) != 0) Fail("pipe");
  } else {
    err[1] = ::open(options.stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err[1] < 0) Fail("open " + options.stderr_file + ": " + std::strerror(errno));
  }
  std::vector<std::string> argv_text = {options.plugin};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv_ptrs;
  for (std::string& arg : argv_text) argv_ptrs.push_back(arg.data());
  argv_ptrs.push_back(nullptr);
  std::vector<std::string> env_text;
  for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : env_text) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    const int null_fd = ::open("/dev/null", O_RDONLY);
    if (null_fd >= 0) ::dup2(null_fd, 0);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    if (options.refuse_pidfd && !zestor::orphan::RefusePidfd()) {
      static const char kMessage[] = "cannot install the seccomp filter\n";
      (void)!::write(2, kMessage, sizeof kMessage - 1);
      ::_exit(127);
    }
    ::execve(argv_ptrs[0], argv_ptrs.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  return {pid, out[0], err[0]};
}

// Reads `count` lines from `fd` within kTimeout.
std::vector<std::string> ReadLines(int fd, size_t count) {
  std::vector<std::string> lines;
  std::string pending;
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  while (lines.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready = {fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
      Fail("timed out waiting for the plug-in's standard output; got " + zestor::Quote(pending));
    }
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) Fail("the plug-in's standard output ended; got " + zestor::Quote(pending));
    pending.append(buffer, static_cast<size_t>(n));
    size_t end;
    while (lines.size() < count && (end = pending.find('\n')) != std::string::npos) {
      lines.push_back(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
  }
  return lines;
}

// The socket path in the managed-debug reattach line: the text after
// "String":" up to the next quote (a plain path here).
std::string ReattachAddress(const std::string& line) {
  const std::string key = "\"String\":\"";
  const size_t at = line.find(key);
  if (at == std::string::npos) Fail("no address in " + zestor::Quote(line));
  const size_t start = at + key.size();
  return line.substr(start, line.find('"', start) - start);
}

// A not_empty call whose one argument is a text of kLargeArgument bytes.
ovplugin6::CallFunction_Request LargeCall() {
  ovplugin6::CallFunction_Request request;
  request.set_name("not_empty");
  std::string arg = "\xdb";  // MessagePack str 32, then the length
  for (int shift = 24; shift >= 0; shift -= 8) {
    arg.push_back(static_cast<char>(kLargeArgument >> shift));
  }
  arg.append(kLargeArgument, 'x');
  request.add_arguments()->set_msgpack(std::move(arg));
  return request;
}

// Reads the plug-in's standard error for as long as the host lives (from
// the pipe, or following the file as it grows) and tells when a CallFunction
// request has reached the protocol server's handler.
class StderrReader {
 public:
  explicit StderrReader(int fd, bool follow) : fd_(fd), follow_(follow) {
    std::thread([this] { Loop(); }).detach();
  }
  bool WaitForCallReceived(std::chrono::seconds timeout) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, timeout, [this] { return received_; });
  }

 private:
  void Loop() {
    char buffer[4096];
    std::string line;
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || (n == 0 && !follow_)) return;
      if (n == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] != '\n') {
          line.push_back(buffer[i]);
          continue;
        }
        if (line.find("\"@message\":\"Received request\"") != std::string::npos &&
            line.find("\"ov_rpc\":\"CallFunction\"") != std::string::npos) {
          std::lock_guard<std::mutex> lock(mu_);
          received_ = true;
          cv_.notify_all();
        }
        line.clear();
      }
    }
  }

  const int fd_;
  const bool follow_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool received_ = false;
};

void Report(const std::string& line) {
  std::cout << line << std::endl;  // flushed: the test reads it at once
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::cerr << "usage: zestor_orphan_host --plugin PATH --socket-dir DIR --mode "
                 "idle|call|debug (--stderr-file PATH | --stderr-pipe) [--refuse-pidfd]\n";
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);

  zestor::host::HostEnvironment env;
  env.socket_dir = options->socket_dir;
  std::vector<std::string> args;
  std::optional<zestor::host::ClientCertificate> client;
  if (options->mode == "debug") {
    env.magic_cookie.reset();
    args.push_back("-debug");
  } else {
    zestor::Result<zestor::host::ClientCertificate> generated =
        zestor::host::GenerateClientCertificate();
    if (!generated.ok()) Fail(generated.error().Message());
    client = *generated;
    env.client_cert_pem = client->cert_pem;
  }
  // The record that tells the call reached the handler, whatever the level
  // the subsystem would have by default.
  env.extra["OV_LOG_SDK_PROTO"] = "trace";
  const Started plugin = StartPlugin(*options, args, env.Build());
  // A host drains the plug-in's standard error while it lives.
  const int stderr_fd = options->stderr_pipe
                            ? plugin.stderr_fd
                            : ::open(options->stderr_file.c_str(), O_RDONLY | O_CLOEXEC);
  if (stderr_fd < 0) Fail("cannot read the plug-in's standard error");
  // Lives as long as the process: its task reads until the process ends.
  auto* stderr_reader = new StderrReader(stderr_fd, /*follow=*/!options->stderr_pipe);

  if (options->mode == "debug") {
    // "Provider started. ...", an empty line, the reattach line, an empty line.
    const std::vector<std::string> lines = ReadLines(plugin.stdout_fd, 4);
    Report(zestor::Format("plugin %d %s", static_cast<int>(plugin.pid),
                          ReattachAddress(lines[2]).c_str()));
    Report("ready");
    return 0;
  }

  zestor::Result<zestor::host::Handshake> handshake =
      zestor::host::ParseHandshake(ReadLines(plugin.stdout_fd, 1)[0]);
  if (!handshake.ok()) Fail(handshake.error().Message());
  zestor::Result<std::shared_ptr<grpc::Channel>> channel =
      zestor::host::ConnectAndWait(*handshake, client, kTimeout);
  if (!channel.ok()) Fail(channel.error().Message());
  Report(zestor::Format("plugin %d %s", static_cast<int>(plugin.pid), handshake->address.c_str()));

  if (options->mode == "call") {
    ovplugin6::CallFunction_Request request = LargeCall();
    std::thread([channel = *channel, request = std::move(request)] {
      auto provider = ovplugin6::Provider::NewStub(channel);
      grpc::ClientContext context;
      ovplugin6::CallFunction_Response response;
      const grpc::Status status = provider->CallFunction(&context, request, &response);
      // Answered before the host was killed: the call was not in flight.
      Report("answered " + (status.ok() ? std::string("ok") : status.error_message()));
    }).detach();
    // Ready once the handler has the call, with the argument's checks ahead.
    if (!stderr_reader->WaitForCallReceived(kTimeout)) Fail("the call never reached the handler");
  }
  Report("ready");
  for (;;) ::pause();
}
