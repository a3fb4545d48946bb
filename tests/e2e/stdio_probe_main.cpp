// A plug-in for the standard-stream test: the zestor provider served exactly
// as the real entry serves it, plus a task that, on every SIGUSR1, writes a
// probe text through the program's own standard output and standard error
// handles (the C++ and the C streams), which the serving library forwards to
// the host.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <thread>

#include "common/context.h"
#include "framework/providerserver/serve.h"
#include "internal/provider/zestor_provider.h"
#include "logging/processlog/process_logger.h"

int main() {
  // Blocked before any thread starts, so that only the probe task takes it.
  sigset_t probe;
  sigemptyset(&probe);
  sigaddset(&probe, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &probe, nullptr);
  std::thread([probe] {
    int signal = 0;
    while (sigwait(&probe, &signal) == 0) {
      std::cout << "stdio probe on stdout\n" << std::flush;
      std::fputs("stdio probe on stderr\n", stderr);
      std::fflush(stderr);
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
