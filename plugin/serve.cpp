#include "plugin/serve.h"

#include <grpc/grpc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "common/text.h"
#include "logging/logger.h"
#include "plugin/auto_mtls.h"
#include "plugin/byte_reader.h"
#include "plugin/grpc_log_route.h"
#include "plugin/grpc_server.h"
#include "plugin/handshake.h"
#include "plugin/host_watch.h"
#include "plugin/tls_library.h"
#include "plugin/unix_listener.h"

namespace zestor::plugin {
namespace {

// Holds the gRPC library started for as long as it lives, so that its start
// runs while the TLS key pair is being made rather than after.
class GRPCLibraryHold {
 public:
  GRPCLibraryHold() { grpc_init(); }
  ~GRPCLibraryHold() { grpc_shutdown(); }
  GRPCLibraryHold(const GRPCLibraryHold&) = delete;
  GRPCLibraryHold& operator=(const GRPCLibraryHold&) = delete;
};

// Closes a descriptor it holds unless the descriptor was handed on.
class OwnedFd {
 public:
  explicit OwnedFd(int fd = -1) : fd_(fd) {}
  ~OwnedFd() { Reset(); }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  int Release() { return std::exchange(fd_, -1); }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Everything one Serve call sets up, torn down in the right order on every
// way out: standard handles back, pipes' writing ends closed (ending the
// copy tasks), socket path removed, server and its tasks gone; then the
// process ends when an exit status was set, or the test's CloseCh closes.
class ServeSession {
 public:
  ServeSession(ServeConfig config, System& system)
      : config_(std::move(config)),
        system_(system),
        test_(config_.Test.has_value()),
        stdout_(system.Stdout()),
        stderr_(system.Stderr()) {}

  ~ServeSession() {
    if (redirect_) redirect_->Restore();
    stdout_write_.reset();
    stderr_write_.reset();
    if (listener_) listener_->Close();
    termination_cleanup_.reset();
    // Outside test mode interrupts stay ignored until the process ends: one
    // that arrives while the process winds down after Shutdown must not end
    // it by the signal. The watch goes before the server, which its task
    // may be stopping.
    if (interrupts_) system_.IgnoreInterruptsUntilExit();
    interrupts_.reset();
    server_.reset();
    grpc_log_route_.reset();
    if (!test_) {
      if (exit_code_ >= 0) system_.Exit(exit_code_);
    } else if (config_.Test->CloseCh) {
      config_.Test->CloseCh->Close();
    }
  }

  void Run() {
    if (!test_ && !CheckMagicCookie(config_.HandshakeConfig, system_.Env(), *stderr_)) {
      exit_code_ = 1;
      return;
    }

    NegotiatedProtocol negotiated = NegotiateProtocol(config_, system_.Env(), *stderr_);

    logger_ = config_.Logger;
    if (!logger_) {
      logger_ = logging::NewLogger(
          {.Level = logging::Level::Trace, .Output = stderr_, .JSONFormat = true});
    }

    if (zestor::Error tls_library = InitTLSLibrary()) {
      (void)stderr_->Write(
          zestor::Format("Error preparing plugin: %s\n", tls_library.Message().c_str()));
      system_.Exit(1);
      return;
    }

    // Automatic mutual TLS: the key pair and certificate are made on a task of
    // their own while the library, the socket and the pipes are set up.
    const std::string client_cert = system_.Env().Get("PLUGIN_CLIENT_CERT").value_or("");
    std::future<zestor::Result<AutoMTLS>> mtls_task;
    if (!config_.TLSProvider && !client_cert.empty()) {
      mtls_task =
          std::async(std::launch::async, [&client_cert, now = system_.Now(), logger = logger_] {
            return ConfigureAutoMTLS(client_cert, now, *logger);
          });
    }
    GRPCLibraryHold grpc_library;

    const UnixSocketConfig socket_config = UnixSocketConfigFromEnv(system_.Env());
    zestor::Result<std::unique_ptr<UnixListener>> listener =
        UnixListener::New(system_, socket_config);
    if (!listener.ok()) {
      logger_->Error("plugin init error", {"error", listener.error()});
      return;
    }
    listener_ = std::move(listener).value();

    std::shared_ptr<TLSConfig> tls;
    if (config_.TLSProvider) {
      zestor::Result<std::shared_ptr<TLSConfig>> provided = config_.TLSProvider();
      if (!provided.ok()) {
        logger_->Error("plugin tls init", {"error", provided.error()});
        return;
      }
      tls = provided.value();
    }

    std::string server_cert;
    if (mtls_task.valid() || (!tls && !client_cert.empty())) {
      // A TLS provider that gave no configuration falls back to automatic TLS.
      zestor::Result<AutoMTLS> mtls = mtls_task.valid()
                                          ? mtls_task.get()
                                          : ConfigureAutoMTLS(client_cert, system_.Now(), *logger_);
      if (!mtls.ok()) {
        // Logged already; no server can be offered without the certificate.
        (void)stderr_->Write(mtls.error().Message() + "\n");
        system_.Exit(1);
        return;
      }
      tls = mtls.value().tls;
      server_cert = mtls.value().server_cert;
    }

    zestor::Result<PipeFds> stdout_pipe = system_.Pipe();
    zestor::Result<PipeFds> stderr_pipe =
        stdout_pipe.ok() ? system_.Pipe() : zestor::Result<PipeFds>(stdout_pipe.error());
    if (!stdout_pipe.ok() || !stderr_pipe.ok()) {
      if (stdout_pipe.ok()) {
        ::close(stdout_pipe.value().read_fd);
        ::close(stdout_pipe.value().write_fd);
      }
      (void)stderr_->Write(
          zestor::Format("Error preparing plugin: %s\n", stderr_pipe.error().Message().c_str()));
      system_.Exit(1);
      return;
    }
    stdout_write_ = std::make_unique<OwnedFd>(stdout_pipe.value().write_fd);
    stderr_write_ = std::make_unique<OwnedFd>(stderr_pipe.value().write_fd);
    std::unique_ptr<ByteReader> stdout_reader =
        std::make_unique<FdReader>(stdout_pipe.value().read_fd);
    std::unique_ptr<ByteReader> stderr_reader =
        std::make_unique<FdReader>(stderr_pipe.value().read_fd);
    if (test_) {
      stdout_reader = std::make_unique<TeeReader>(std::move(stdout_reader), stdout_);
      stderr_reader = std::make_unique<TeeReader>(std::move(stderr_reader), stderr_);
    }

    const std::string multiplex = system_.Env().Get("PLUGIN_MULTIPLEX_GRPC").value_or("");
    if (negotiated.protocol != kProtocolGRPC) {
      logger_->Error("protocol init",
                     {"error", zestor::Error::New("the netrpc protocol is not offered")});
      return;
    }
    // The stream multiplexer ("PLUGIN_MULTIPLEX_GRPC" true) is not offered:
    // the host's connections are served directly.
    (void)ParseBoolOrFalse(multiplex);
    server_ = std::make_unique<GRPCServer>(negotiated.plugins, config_.GRPCServer, tls,
                                           std::move(stdout_reader), std::move(stderr_reader),
                                           logger_, UnixSocketConfigFromEnv(system_.Env()));
    if (zestor::Error error = server_->Init(*listener_)) {
      logger_->Error("protocol init", {"error", error});
      return;
    }
    // After the server exists: starting the gRPC library resets its log
    // function.
    grpc_log_route_ = std::make_unique<GRPCLogRoute>(logger_);
    if (zestor::Error error = listener_->Secure()) {
      logger_->Error("plugin init error", {"error", error});
      return;
    }
    // A host that terminates the plug-in with SIGTERM gets no clean-up from
    // the steps below: the socket path goes with the process instead.
    termination_cleanup_ = system_.RemoveOnTermination(listener_->Address());

    logger_->Debug("plugin address",
                   {"network", listener_->Network(), "address", listener_->Address()});

    const std::optional<zestor::Context> test_context =
        test_ ? config_.Test->Context : std::optional<zestor::Context>();
    auto context_ended = [&] { return test_context && test_context->Done(); };

    if (test_ && config_.Test->ReattachConfigCh) {
      ReattachConfig reattach;
      reattach.Protocol = negotiated.protocol;
      reattach.ProtocolVersion = negotiated.version;
      reattach.Addr = {listener_->Network(), listener_->Address()};
      reattach.Pid = system_.Pid();
      reattach.Test = true;
      (void)config_.Test->ReattachConfigCh->Put(std::move(reattach), context_ended);
    }

    if (!test_) {
      // The host is watched on the interrupt task. A host that is gone gets
      // no handshake line: serving ends at once.
      HostWatch host = WatchHost(system_, [this] { HostGone(); });
      if (host.state != HostWatch::State::kUnwatched) {
        // Once the host can be gone, a write to its pipes (our standard
        // error, its records) must fail rather than end the process before
        // the watch ends it cleanly.
        system_.IgnoreBrokenPipes();
      }
      if (host.pidfd_error) {
        logger_->Debug("plugin watching host process by polling",
                       {"host_pid", host.host_pid, "error", host.pidfd_error});
      }
      // Interrupts are ignored from before the handshake line on: a host may
      // pass one on as soon as it has read the line.
      interrupts_ = system_.WatchInterrupts(
          [logger = logger_, count = std::make_shared<std::atomic<int>>(0)] {
            logger->Trace("plugin received interrupt signal, ignoring", {"count", ++*count});
          },
          std::move(host.wait));
      if (host.state == HostWatch::State::kGone) {
        HostGone();
      } else {
        (void)stdout_->Write(HandshakeLine(negotiated.version, listener_->Network(),
                                           listener_->Address(), negotiated.protocol, server_cert,
                                           !multiplex.empty()));
      }
    }

    if (!test_ || config_.Test->SyncStdio) {
      redirect_ = system_.RedirectStdio(stdout_write_->Release(), stderr_write_->Release());
    }

    std::thread serve_task([server = server_.get()] { server->Serve(); });
    // Only a test's context can end the session from here, and it is polled;
    // otherwise the server's end is all there is to wait for.
    while (test_context && !server_->DoneCh().WaitFor(kStopPollInterval)) {
      if (context_ended()) {
        listener_->Close();
        server_->Stop();
        break;
      }
    }
    server_->DoneCh().Wait();
    serve_task.join();
  }

 private:
  // No one is left to receive an answer: the calls in flight are cancelled
  // and the server stops as on Shutdown; Run then ends as usual. Nothing is
  // done (or logged) when the host's own Shutdown came first.
  void HostGone() {
    if (!server_->CancelCallsAndStop()) return;
    logger_->Info("plugin host process is gone, shutting down",
                  {"host_pid", system_.ParentPidAtStart()});
  }

  ServeConfig config_;
  System& system_;
  const bool test_;
  std::shared_ptr<logging::Output> stdout_;
  std::shared_ptr<logging::Output> stderr_;
  int exit_code_ = -1;
  std::shared_ptr<logging::Logger> logger_;
  std::unique_ptr<GRPCLogRoute> grpc_log_route_;
  std::unique_ptr<UnixListener> listener_;
  std::unique_ptr<TerminationCleanup> termination_cleanup_;
  std::unique_ptr<OwnedFd> stdout_write_;
  std::unique_ptr<OwnedFd> stderr_write_;
  std::unique_ptr<StdioRedirect> redirect_;
  std::unique_ptr<InterruptWatch> interrupts_;
  std::unique_ptr<GRPCServer> server_;
};

}  // namespace

void Serve(ServeConfig config, System& system) {
  ServeSession session(std::move(config), system);
  session.Run();
}

}  // namespace zestor::plugin
