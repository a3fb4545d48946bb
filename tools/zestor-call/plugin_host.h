// PluginHost: the plug-in started and connected as the Orvane host does it,
// built from the host-side launcher library (tools/host): a private socket
// directory, the magic cookie, automatic mutual TLS unless turned off, the
// handshake line, a gRPC channel, and the standard-stream service read.
//
// Waiting for the handshake and the connection is cut into short slices, so
// a signal recorded by `Interruption` ends the start promptly. End() (also
// run by the destructor) asks the plug-in to stop through the controller's
// Shutdown, waits for it, and kills it only when it does not end; the socket
// directory goes with the object.
#pragma once

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/result.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "tools/host/client_certificate.h"
#include "tools/host/handshake.h"
#include "tools/host/plugin_process.h"
#include "tools/host/temp_dir.h"
#include "tools/zestor-call/interruption.h"

namespace zestor::call {

struct HostOptions {
  std::string plugin;
  bool tls = true;
  // Extra environment variables for the plug-in (log levels and the like).
  std::map<std::string, std::string> env;
  std::chrono::milliseconds start_timeout{10000};
  std::chrono::milliseconds call_timeout{30000};
  std::chrono::milliseconds shutdown_timeout{5000};
};

// One piece of what the plug-in wrote through its standard output or error
// handles after the handshake, as the standard-stream service delivered it.
struct StdioChunk {
  bool is_stderr = false;
  std::string data;
};

class PluginHost {
 public:
  // Makes the socket directory; `interruption` must remain live while the
  // host is in use.
  static zestor::Result<std::unique_ptr<PluginHost>> Create(const HostOptions& options,
                                                            Interruption& interruption);
  // Starts the plug-in and connects to it. On failure, Stderr() tells what
  // the plug-in said and End() still cleans up.
  zestor::Error Launch();
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // Both fail with the gRPC status text; a signal cancels them.
  zestor::Result<ovplugin6::GetFunctions_Response> GetFunctions();
  zestor::Result<ovplugin6::CallFunction_Response> CallFunction(
      const ovplugin6::CallFunction_Request& request);

  // Shutdown, wait, kill when still running; returns how the plug-in ended.
  // Later calls return the same status.
  zestor::host::ExitStatus End();

  // Everything the plug-in wrote to its standard error descriptor so far.
  std::string Stderr() const { return process_ ? process_->Stderr() : std::string(); }
  // What the standard-stream service delivered; complete after End().
  std::vector<StdioChunk> StdioChunks() const;

 private:
  PluginHost(HostOptions options, Interruption& interruption, zestor::host::TempDir dir)
      : options_(std::move(options)), interruption_(interruption), socket_dir_(std::move(dir)) {}
  void StartStdio();
  template <typename Request, typename Response, typename Method>
  zestor::Result<Response> Unary(const Request& request, Method method);

  HostOptions options_;
  Interruption& interruption_;
  // Declared first so that it is removed last, after the process is gone.
  zestor::host::TempDir socket_dir_;
  std::optional<zestor::host::ClientCertificate> client_;
  std::unique_ptr<zestor::host::PluginProcess> process_;
  std::shared_ptr<grpc::Channel> channel_;
  std::unique_ptr<ovplugin6::Provider::Stub> provider_;
  std::optional<zestor::host::ExitStatus> ended_;

  mutable std::mutex stdio_mu_;
  std::vector<StdioChunk> stdio_chunks_;
  std::unique_ptr<grpc::ClientContext> stdio_context_;
  std::thread stdio_reader_;
};

}  // namespace zestor::call
