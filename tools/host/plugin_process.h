// PluginProcess: a plug-in executable started the way a host starts it: with
// an environment of the host's choosing, its standard output and standard
// error read through pipes, and its handshake line taken from the first line
// of standard output.
//
// The destructor kills the process (SIGKILL) if it still runs and reaps it,
// so a failing caller never leaves a process behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/result.h"
#include "tools/host/handshake.h"

namespace zestor::host {

// How a process ended.
struct ExitStatus {
  bool exited = false;  // ended through exit(); else killed by `signal`
  int code = 0;
  int signal = 0;
  std::string ToString() const;
};

struct LaunchOptions {
  std::string executable;
  std::vector<std::string> args;  // after the program name
  // The whole environment of the child: nothing else is inherited.
  std::map<std::string, std::string> env;
};

class PluginProcess {
 public:
  static zestor::Result<std::unique_ptr<PluginProcess>> Start(const LaunchOptions& options);
  // The same in another root: the child changes its root to `root_dir`
  // (chroot, which needs the privilege for it) and its working directory to
  // the new "/" before it runs `options.executable`, a path inside that root.
  static zestor::Result<std::unique_ptr<PluginProcess>> StartInRoot(const LaunchOptions& options,
                                                                    const std::string& root_dir);
  ~PluginProcess();
  PluginProcess(const PluginProcess&) = delete;
  PluginProcess& operator=(const PluginProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Waits up to `timeout` for the first line of standard output.
  zestor::Result<std::string> ReadStdoutLine(std::chrono::milliseconds timeout);
  // Waits for `count` lines on standard output in total and returns them.
  zestor::Result<std::vector<std::string>> ReadStdoutLines(size_t count,
                                                           std::chrono::milliseconds timeout);
  // Reads the first stdout line and parses it as a handshake.
  zestor::Result<Handshake> ReadHandshake(std::chrono::milliseconds timeout);

  // Everything read so far from standard output / standard error.
  std::string Stdout() const;
  std::string Stderr() const;
  // Waits up to `timeout` until standard error holds `text`.
  bool WaitForStderr(const std::string& text, std::chrono::milliseconds timeout) const;

  // Sends `signal` to the process.
  zestor::Error Signal(int signal);
  // Waits up to `timeout` for the process to end and for its output to be
  // read to the end; nullopt when it still runs.
  std::optional<ExitStatus> Wait(std::chrono::milliseconds timeout);
  // SIGKILL and reap, when still running.
  void Kill();

 private:
  PluginProcess() = default;
  void ReadLoop(int fd, std::string& sink);

  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::string stdout_;
  std::string stderr_;
  int open_streams_ = 0;
  std::thread stdout_reader_;
  std::thread stderr_reader_;
};

}  // namespace zestor::host
