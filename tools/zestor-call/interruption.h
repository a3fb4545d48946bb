// Interruption: Ctrl-C (SIGINT), SIGTERM and SIGHUP turned into an orderly
// end. A handler writes the signal to a pipe; a watcher task reads it, records
// it and cancels the RPC in flight, so the main task can still shut the
// plug-in down. SIGPIPE is ignored, so a closed output cannot end zestor-call
// before the plug-in is gone.
#pragma once

#include <grpcpp/grpcpp.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace zestor::call {

class Interruption {
 public:
  // Installs the handlers; one instance per process.
  Interruption();
  ~Interruption();
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;

  // The first signal received, 0 when none.
  int signal() const { return signal_.load(); }
  bool interrupted() const { return signal() != 0; }

  // The RPC whose context a signal cancels; the context must remain live
  // until Unwatch. A context watched after a signal is cancelled at once.
  void Watch(grpc::ClientContext* context);
  void Unwatch();

 private:
  void Run();

  std::atomic<int> signal_{0};
  std::mutex mu_;
  grpc::ClientContext* context_ = nullptr;
  std::thread watcher_;
};

}  // namespace zestor::call
