/*
 * Assembles, runs and stops the plug-in's gRPC server. Init collects services and descriptor sets
 * in a builder and starts the server on the listener's address; Serve then blocks on it and closes
 * the done signal once it has ended. The three ways of stopping share StartStop, which does its
 * work once, on a thread of its own. Call Init at most once and before Serve: it moves the readers
 * out, and assigning broker_task_ while it is still joinable would terminate the process.
 */
#include "plugin/grpc_server.h"

#include <chrono>
#include <utility>

#include "common/text.h"
#include "plugin/grpc_controller_server.h"
#include "plugin/internal/grpcstd/descriptor_set.h"
#include "plugin/internal/plugin/descriptor_set.h"
#include "plugin/reflection_server.h"

namespace zestor::plugin {

GRPCServer::GRPCServer(PluginSet plugins, GRPCServerFunc server, std::shared_ptr<TLSConfig> tls,
                       std::unique_ptr<ByteReader> stdout_reader,
                       std::unique_ptr<ByteReader> stderr_reader,
                       std::shared_ptr<logging::Logger> logger, UnixSocketConfig unix_socket_config)
    : plugins_(std::move(plugins)),
      server_factory_(std::move(server)),
      tls_(std::move(tls)),
      stdout_reader_(std::move(stdout_reader)),
      stderr_reader_(std::move(stderr_reader)),
      logger_(std::move(logger)),
      unix_socket_config_(std::move(unix_socket_config)) {}

GRPCServer::~GRPCServer() {
  Stop();
  // A stop begun earlier makes the Stop above a no-op, so this join may wait out a graceful
  // shutdown.
  if (stop_task_.joinable()) stop_task_.join();
  if (broker_) broker_->Close();
  if (broker_task_.joinable()) broker_task_.join();
  // gRPC holds the registered services by raw pointer, so the server must go before the builder,
  // whose shared pointers keep them alive.
  server_.reset();
  // Destroying the standard-stream service waits for its copy tasks.
  stdio_server_.reset();
  builder_.reset();
}

std::string GRPCServer::Config() const { return R"({"stdout_addr":"","stderr_addr":""})"; }

zestor::Error GRPCServer::Init(const UnixListener& listener) {
  std::vector<ServerOption> options;
  if (tls_) options.push_back(Creds(ServerCredentials(*tls_)));
  if (!server_factory_) return zestor::Error::New("no gRPC server factory");
  // The TLS credentials reach the builder only when the factory applies the options it is given,
  // as DefaultGRPCServer does.
  builder_ = server_factory_(std::move(options));
  if (!builder_) return zestor::Error::New("the gRPC server factory made no server");

  health_ = std::make_shared<HealthServer>();
  health_->SetServingStatus("", grpc::health::v1::HealthCheckResponse::SERVING);
  health_->SetServingStatus("plugin", grpc::health::v1::HealthCheckResponse::SERVING);
  builder_->RegisterService(health_);

  builder_->AddDescriptorSet(::plugin::SerializedDescriptorSet());
  builder_->AddDescriptorSet(zestor::grpcstd::SerializedDescriptorSet());

  broker_server_ = std::make_shared<GRPCBrokerServer>();
  builder_->RegisterService(broker_server_);
  broker_ = std::make_unique<GRPCBroker>(broker_server_, tls_, unix_socket_config_);
  // The thread borrows the broker, so broker_ must outlive it. If a later step of Init fails, the
  // destructor still closes the broker, which ends Run, and joins.
  broker_task_ = std::thread([broker = broker_.get()] { broker->Run(); });

  builder_->RegisterService(std::make_shared<GRPCControllerServer>([this] { Stop(); }));

  stdio_server_ = std::make_shared<GRPCStdioServer>(logger_, std::move(stdout_reader_),
                                                    std::move(stderr_reader_));
  builder_->RegisterService(stdio_server_);

  for (const auto& [name, plugin] : plugins_) {
    // A null plug-in pointer also casts to null and gets the error below.
    auto* grpc_plugin = dynamic_cast<GRPCPlugin*>(plugin.get());
    if (grpc_plugin == nullptr) {
      return zestor::Error::New(
          zestor::Format("%s is not a GRPC-compatible plugin", zestor::Quote(name).c_str()));
    }
    zestor::Error error = grpc_plugin->GRPCServer(broker_.get(), *builder_);
    if (error) {
      return zestor::Error::Wrap(
          zestor::Format("error registering %s: %s", zestor::Quote(name).c_str(),
                         error.Message().c_str()),
          error);
    }
  }

  // Reflection describes the descriptor sets gathered so far, the plug-ins'
  // included, and lists what the started server offers.
  auto index = std::make_shared<ReflectionIndex>(builder_->descriptor_sets());
  // Services can't be added once the server has started, so both reflection versions are
  // registered with an index whose service names are filled in afterwards.
  builder_->RegisterService(std::make_shared<ReflectionServerV1>(index));
  builder_->RegisterService(std::make_shared<ReflectionServerV1Alpha>(index));

  server_ = builder_->BuildAndStart(listener.GRPCAddress());
  if (!server_) {
    return zestor::Error::New("failed to start the gRPC server on " + listener.GRPCAddress());
  }
  // The names exist only now: ServiceListPlugin copies them during BuildAndStart.
  index->SetServiceNames(builder_->service_names());
  return {};
}

void GRPCServer::Serve() {
  // Without a started server there is nothing to wait for, and the done signal closes at once.
  if (server_) server_->Wait();
  done_.Close();
}

void GRPCServer::Stop() { StartStop(false, false); }

void GRPCServer::GracefulStop() { StartStop(true, false); }

bool GRPCServer::CancelCallsAndStop() { return StartStop(false, true); }

bool GRPCServer::StartStop(bool graceful, bool cancel_calls) {
  bool started = false;
  // Only the first caller's flags count: a Stop after GracefulStop returns false and does not cut
  // the open calls short.
  std::call_once(stop_once_, [this, graceful, cancel_calls, &started] {
    started = true;
    // gRPC's shutdown waits for open calls to return, so it cannot run on
    // the thread of a call (the controller's Shutdown): it gets its own.
    stop_task_ = std::thread([this, graceful, cancel_calls] {
      // Before the shutdown, which waits for the handlers that the
      // cancellation lets end early.
      if (cancel_calls) {
        for (const auto& [name, plugin] : plugins_) {
          if (auto* canceller = dynamic_cast<CallCanceller*>(plugin.get())) {
            canceller->CancelCallsInFlight();
          }
        }
      }
      if (stdio_server_) stdio_server_->Close();
      if (health_ && !graceful) health_->Shutdown();
      if (server_) {
        if (graceful) {
          server_->Shutdown();
        } else {
          // A deadline of now makes gRPC cancel the open calls instead of letting them finish.
          server_->Shutdown(std::chrono::system_clock::now());
        }
      }
      if (broker_) broker_->Close();
    });
  });
  return started;
}

}  // namespace zestor::plugin
