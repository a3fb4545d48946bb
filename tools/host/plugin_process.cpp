/*
 * Starts a plug-in with fork and execve and collects its output on two reader threads. Each thread
 * runs ReadLoop, appending one pipe to stdout_ or stderr_ under mu_ and waking waiters through
 * cv_; open_streams_ counts the pipes not yet at their end. The read functions wait on that shared
 * text and do not consume it, so the handshake line can be read again. Wait and Kill reap the
 * process and record status_, which mu_ does not guard, so calls to Wait, Signal and Kill must not
 * overlap.
 */
#include "tools/host/plugin_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/error.h"
#include "common/text.h"

namespace zestor::host {
namespace {

// How long Wait lets the output readers catch up after the process ended.
constexpr std::chrono::milliseconds kDrainTime{1000};

zestor::Error Errno(const char* what) {
  return zestor::Error::New(std::string(what) + ": " + std::strerror(errno));
}

// An exit(3) becomes "exit status 3" in ToString, and a SIGKILL becomes "killed by signal 9".
ExitStatus Decode(int raw) {
  ExitStatus status;
  if (WIFEXITED(raw)) {
    status.exited = true;
    status.code = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    status.signal = WTERMSIG(raw);
  }
  return status;
}

}  // namespace

std::string ExitStatus::ToString() const {
  if (exited) return "exit status " + std::to_string(code);
  return "killed by signal " + std::to_string(signal);
}

zestor::Result<std::unique_ptr<PluginProcess>> PluginProcess::Start(const LaunchOptions& options) {
  return StartInRoot(options, "");
}

zestor::Result<std::unique_ptr<PluginProcess>> PluginProcess::StartInRoot(
    const LaunchOptions& options, const std::string& root_dir_text) {
  int out[2];
  int err[2];
  // O_CLOEXEC keeps these descriptors out of executed programs; a stray copy of a write end would
  // keep the reader from seeing the end of output.
  if (pipe2(out, O_CLOEXEC) != 0) return Errno("pipe");
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return Errno("pipe");
  }

  // Everything the child needs is built before fork: after it, only
  // async-signal-safe calls are allowed.
  std::vector<std::string> argv_text;
  argv_text.push_back(options.executable);
  argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  // argv and envp point into the strings of argv_text and env_text, so those vectors must be
  // complete before pointers are taken and must not change afterwards.
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  for (const auto& [name, value] : options.env) env_text.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : env_text) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const char* root_dir = root_dir_text.empty() ? nullptr : root_dir_text.c_str();

  const pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    return Errno("fork");
  }
  if (pid == 0) {
    // Copies made by dup2 do not inherit close-on-exec, so descriptors 1 and 2 stay open across
    // execve.
    dup2(out[1], 1);
    dup2(err[1], 2);
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0) dup2(null_fd, 0);
    // A host's child starts with default signal handling.
    signal(SIGINT, SIG_DFL);
    // execve resets caught signals but leaves ignored ones ignored, so a host that ignores SIGPIPE
    // would otherwise pass that on.
    signal(SIGPIPE, SIG_DFL);
    // chdir must follow chroot: until then the working directory still lies outside the new root.
    if (root_dir != nullptr && (chroot(root_dir) != 0 || chdir("/") != 0)) {
      static const char kMessage[] = "cannot change the root directory\n";
      (void)!write(2, kMessage, sizeof kMessage - 1);
      _exit(127);
    }
    // execve does no PATH search and returns only on failure. Start has succeeded by then, so the
    // caller sees a failed launch as exit status 127 with no handshake.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent must drop its write ends, or the readers would never see the end of the pipes.
  close(out[1]);
  close(err[1]);

  std::unique_ptr<PluginProcess> process(new PluginProcess());
  process->pid_ = pid;
  // Set before the threads start, because each ReadLoop subtracts one when it finishes.
  process->open_streams_ = 2;
  PluginProcess* self = process.get();
  const int out_fd = out[0];
  const int err_fd = err[0];
  process->stdout_reader_ = std::thread([self, out_fd] { self->ReadLoop(out_fd, self->stdout_); });
  process->stderr_reader_ = std::thread([self, err_fd] { self->ReadLoop(err_fd, self->stderr_); });
  return process;
}

// Killing comes first because the readers stop only when their pipes end. Both must be joined
// before the members they use are destroyed.
PluginProcess::~PluginProcess() {
  Kill();
  // The pipes reach their end once the process and every child holding
  // them are gone.
  if (stdout_reader_.joinable()) stdout_reader_.join();
  if (stderr_reader_.joinable()) stderr_reader_.join();
}

void PluginProcess::ReadLoop(int fd, std::string& sink) {
  char buffer[4096];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // The lock is taken after read returns, so a silent plug-in does not block Stdout, Stderr or
    // the waiters.
    std::lock_guard<std::mutex> lock(mu_);
    sink.append(buffer, static_cast<size_t>(n));
    cv_.notify_all();
  }
  close(fd);
  std::lock_guard<std::mutex> lock(mu_);
  --open_streams_;
  cv_.notify_all();
}

zestor::Result<std::vector<std::string>> PluginProcess::ReadStdoutLines(
    size_t count, std::chrono::milliseconds timeout) {
  // Counts only lines ended by '\n': "a\nb" gives just "a". It reads stdout_, so mu_ must be held,
  // as it is inside the wait predicate and after it.
  auto complete_lines = [this] {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
      const size_t end = stdout_.find('\n', start);
      if (end == std::string::npos) break;
      lines.push_back(stdout_.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  };
  std::unique_lock<std::mutex> lock(mu_);
  const bool ready = cv_.wait_for(
      lock, timeout, [&] { return complete_lines().size() >= count || open_streams_ < 2; });
  std::vector<std::string> lines = complete_lines();
  if (lines.size() >= count) {
    // Lines beyond count are dropped from the result but stay in stdout_ for later calls.
    lines.resize(count);
    return lines;
  }
  return zestor::Error::New(
      zestor::Format("%s waiting for %zu lines on standard output; got %s; standard error: %s",
                     ready ? "standard output closed" : "timed out", count,
                     zestor::Quote(stdout_).c_str(), zestor::Quote(stderr_).c_str()));
}

zestor::Result<std::string> PluginProcess::ReadStdoutLine(std::chrono::milliseconds timeout) {
  ZESTOR_ASSIGN_OR_RETURN(std::vector<std::string> lines, ReadStdoutLines(1, timeout));
  return lines.front();
}

zestor::Result<Handshake> PluginProcess::ReadHandshake(std::chrono::milliseconds timeout) {
  ZESTOR_ASSIGN_OR_RETURN(std::string line, ReadStdoutLine(timeout));
  return ParseHandshake(line);
}

std::string PluginProcess::Stdout() const {
  std::lock_guard<std::mutex> lock(mu_);
  return stdout_;
}

std::string PluginProcess::Stderr() const {
  std::lock_guard<std::mutex> lock(mu_);
  return stderr_;
}

bool PluginProcess::WaitForStderr(const std::string& text,
                                  std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, timeout, [&] { return stderr_.find(text) != std::string::npos; });
}

zestor::Error PluginProcess::Signal(int signal) {
  // Once reaped, the pid may be reused by the system, and a signal could reach an unrelated
  // process.
  if (status_) return zestor::Error::New("process already ended");
  if (kill(pid_, signal) != 0) return Errno("kill");
  return {};
}

// Polls every 10 ms, since waitpid has no timeout. The check comes before the deadline test, so a
// zero timeout still notices a process that has already ended. Once status_ is set, later calls
// return it at once.
std::optional<ExitStatus> PluginProcess::Wait(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int raw = 0;
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      status_ = Decode(raw);
      // What the process wrote before it ended is still in the pipes: let
      // the readers reach the end so Stdout and Stderr are complete.
      std::unique_lock<std::mutex> lock(mu_);
      // Waits until the deadline or for kDrainTime, whichever is later: with a zero timeout the
      // readers still get 1000 ms. The limit matters when a child of the plug-in keeps a pipe
      // open; the status is then returned anyway.
      cv_.wait_until(lock, std::max(deadline, std::chrono::steady_clock::now() + kDrainTime),
                     [this] { return open_streams_ == 0; });
      return status_;
    }
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void PluginProcess::Kill() {
  // The initial pid_ of -1 must not reach kill, where it addresses every process the caller may
  // signal.
  if (pid_ <= 0 || status_) return;
  kill(pid_, SIGKILL);
  int raw = 0;
  // Blocks until the process is reaped, retrying when a signal interrupts the call.
  while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
  }
  status_ = Decode(raw);
}

}  // namespace zestor::host
