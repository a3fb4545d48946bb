// PluginSession: one plug-in started and connected the way the host does it:
// a private socket directory, the host environment (with automatic mutual
// TLS unless turned off), the handshake, and a gRPC channel to the plug-in.
// Destroying the session kills the process if it still runs and removes the
// socket directory.
#pragma once

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "tools/host/client_certificate.h"
#include "tools/host/handshake.h"
#include "tools/host/host_environment.h"
#include "tools/host/plugin_process.h"
#include "tools/host/temp_dir.h"

namespace zestor::host {

struct SessionOptions {
  std::string executable;
  std::vector<std::string> args;
  // Generate a client certificate and ask for automatic mutual TLS.
  bool auto_mtls = true;
  // The socket directory and client certificate are filled in by Start.
  HostEnvironment env;
  std::chrono::milliseconds timeout{10000};
};

class PluginSession {
 public:
  static zestor::Result<std::unique_ptr<PluginSession>> Start(SessionOptions options);

  PluginProcess& process() { return *process_; }
  const Handshake& handshake() const { return handshake_; }
  const std::shared_ptr<grpc::Channel>& channel() const { return channel_; }
  const std::optional<ClientCertificate>& client_certificate() const { return client_; }
  const std::string& socket_dir() const { return socket_dir_.path(); }

  // Asks the plug-in to end (the controller's Shutdown), then waits for its
  // exit status.
  zestor::Result<ExitStatus> Shutdown(std::chrono::milliseconds timeout);

 private:
  PluginSession(TempDir socket_dir) : socket_dir_(std::move(socket_dir)) {}

  // Declared first so that it is destroyed last, after the process is gone.
  TempDir socket_dir_;
  std::unique_ptr<PluginProcess> process_;
  Handshake handshake_;
  std::optional<ClientCertificate> client_;
  std::shared_ptr<grpc::Channel> channel_;
};

}  // namespace zestor::host
