// GRPCServer: the gRPC serving protocol. Init builds the gRPC server with
// the health, reflection, broker, controller and standard-stream services
// and the plug-ins' own services and starts it on the listener; Serve waits
// until the server stops; Stop and GracefulStop stop it.
#pragma once

#include <grpcpp/grpcpp.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/error.h"
#include "logging/logger.h"
#include "plugin/byte_reader.h"
#include "plugin/done_signal.h"
#include "plugin/grpc_broker.h"
#include "plugin/grpc_server_builder.h"
#include "plugin/grpc_stdio_server.h"
#include "plugin/health_server.h"
#include "plugin/plugin.h"
#include "plugin/reflection_index.h"
#include "plugin/tls_config.h"
#include "plugin/unix_listener.h"

namespace zestor::plugin {

class GRPCServer {
 public:
  GRPCServer(PluginSet plugins, GRPCServerFunc server, std::shared_ptr<TLSConfig> tls,
             std::unique_ptr<ByteReader> stdout_reader, std::unique_ptr<ByteReader> stderr_reader,
             std::shared_ptr<logging::Logger> logger, UnixSocketConfig unix_socket_config);
  // Stops the server and waits for every task it started. The pipes feeding
  // the standard-stream readers must be closed by then.
  ~GRPCServer();
  GRPCServer(const GRPCServer&) = delete;
  GRPCServer& operator=(const GRPCServer&) = delete;

  // The addresses of the standard streams, as JSON; both empty here.
  std::string Config() const;
  // Builds the server with every service and starts it on `listener`.
  zestor::Error Init(const UnixListener& listener);
  // Blocks until the server stops, then closes DoneCh.
  void Serve();
  // Stops the server at once (open calls are cut off) and closes the
  // broker; returns without waiting, so a call handler may use it.
  void Stop();
  // The same, letting open calls finish first.
  void GracefulStop();
  // For when no one is left to receive answers: asks every plug-in that can
  // (CallCanceller) to cancel its calls in flight, then stops as Stop does.
  // False, and nothing done, when a stop had begun already.
  bool CancelCallsAndStop();

  const DoneSignal& DoneCh() const { return done_; }
  GRPCBroker* broker() const { return broker_.get(); }

 private:
  // False when a stop had begun already.
  bool StartStop(bool graceful, bool cancel_calls);

  PluginSet plugins_;
  GRPCServerFunc server_factory_;
  std::shared_ptr<TLSConfig> tls_;
  std::unique_ptr<ByteReader> stdout_reader_;
  std::unique_ptr<ByteReader> stderr_reader_;
  std::shared_ptr<logging::Logger> logger_;
  UnixSocketConfig unix_socket_config_;
  DoneSignal done_;

  std::unique_ptr<GRPCServerBuilder> builder_;  // keeps the services alive
  std::shared_ptr<HealthServer> health_;
  std::shared_ptr<GRPCBrokerServer> broker_server_;
  std::unique_ptr<GRPCBroker> broker_;
  std::thread broker_task_;
  std::shared_ptr<GRPCStdioServer> stdio_server_;
  std::unique_ptr<grpc::Server> server_;

  std::once_flag stop_once_;
  std::thread stop_task_;
};

}  // namespace zestor::plugin
