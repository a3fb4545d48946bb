// A plug-in for the standard-stream fault tests: the zestor provider served
// exactly as the real entry serves it, plus a writer task that, on SIGUSR1,
// writes ZESTOR_FLOOD_BYTES bytes (default 1 MiB) through the program's
// standard output handle (std::cout) and then the same through its standard
// error handle (the C stderr stream). That is far more than a pipe holds, so
// the writer blocks until the host reads the standard-stream service.
//
// The writer reports to the file named by ZESTOR_FLOOD_PROGRESS (through
// its own descriptor, not the redirected handles): "writing\n" when it
// starts and "done\n" when both writes returned.
//
// The bytes are FloodText(ZESTOR_FLOOD_BYTES) of tests/load/flood_text.h,
// numbered records, so the reader can tell lost or reordered pieces.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "common/context.h"
#include "framework/providerserver/serve.h"
#include "internal/provider/zestor_provider.h"
#include "logging/processlog/process_logger.h"
#include "tests/load/flood_text.h"

namespace {

void Report(const char* path, const char* text) {
  if (path == nullptr) return;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string line(text);
  [[maybe_unused]] ssize_t n = ::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace

int main() {
  size_t bytes = 1 << 20;
  if (const char* text = std::getenv("ZESTOR_FLOOD_BYTES")) bytes = std::strtoul(text, nullptr, 10);
  const char* progress = std::getenv("ZESTOR_FLOOD_PROGRESS");

  // Blocked before any thread starts, so that only the writer task takes it.
  sigset_t flood;
  sigemptyset(&flood);
  sigaddset(&flood, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &flood, nullptr);
  std::thread([flood, bytes, progress] {
    const std::string text = zestor::load::FloodText(bytes);
    int signal = 0;
    while (sigwait(&flood, &signal) == 0) {
      Report(progress, "writing\n");
      std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
      std::cout.flush();
      std::fwrite(text.data(), 1, text.size(), stderr);
      std::fflush(stderr);
      Report(progress, "done\n");
    }
  }).detach();

  providerserver::ServeOpts opts;
  opts.Address = "registry.orvane.io/mirabon/zestor";
  const zestor::Error error =
      providerserver::Serve(zestor::Context::Background(), provider::New("dev"), opts);
  if (error) {
    logging::StandardProcessLogger().Print(error.Message());
    return 1;
  }
  return 0;
}
