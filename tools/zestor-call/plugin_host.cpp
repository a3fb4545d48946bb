/*
 * Starts the plug-in as a child process, turns the line it prints into a gRPC channel, makes unary
 * calls over that channel and takes the process down again. Launch must succeed before a call is
 * made, because it fills process_, channel_ and provider_ in that order and Unary goes through
 * provider_. From the end of Launch until End joins it, a background thread gathers output into
 * stdio_chunks_ under stdio_mu_. End judges by which members are set how far the start came, so it
 * also fits a start that failed halfway.
 */
#include "tools/zestor-call/plugin_host.h"

#include "common/error.h"
#include "plugin/internal/plugin/grpc_controller.grpc.pb.h"
#include "plugin/internal/plugin/grpc_stdio.grpc.pb.h"
#include "tools/host/channel.h"
#include "tools/host/host_environment.h"

namespace zestor::call {
namespace {

// Bounds one wait in Launch, and so roughly how long a signal can go unnoticed there.
constexpr std::chrono::milliseconds kSlice{100};
// Takes the place of options_.shutdown_timeout after a signal. End applies it to the Shutdown call
// and then again to the wait, so the two together can take about 4 seconds.
constexpr std::chrono::milliseconds kInterruptedShutdown{2000};

zestor::Error Interrupted() { return zestor::Error::New("interrupted"); }

}  // namespace

zestor::Result<std::unique_ptr<PluginHost>> PluginHost::Create(const HostOptions& options,
                                                               Interruption& interruption) {
  ZESTOR_ASSIGN_OR_RETURN(zestor::host::TempDir dir, zestor::host::TempDir::Make("zestor-call-"));
  return std::unique_ptr<PluginHost>(new PluginHost(options, interruption, std::move(dir)));
}

zestor::Error PluginHost::Launch() {
  zestor::host::HostEnvironment env;
  env.socket_dir = socket_dir_.path();
  env.extra = options_.env;
  if (options_.tls) {
    // The certificate has to exist before the process starts, since its PEM text travels in the
    // environment; Connect later gets the same client_.
    ZESTOR_ASSIGN_OR_RETURN(client_, zestor::host::GenerateClientCertificate());
    env.client_cert_pem = client_->cert_pem;
  }
  ZESTOR_ASSIGN_OR_RETURN(process_,
                          zestor::host::PluginProcess::Start({options_.plugin, {}, env.Build()}));

  // One deadline covers both loops below: with 10 s allowed and 7 s spent on the handshake, 3 s
  // remain for connecting.
  const auto deadline = std::chrono::steady_clock::now() + options_.start_timeout;
  std::string line;
  while (true) {
    zestor::Result<std::string> read = process_->ReadStdoutLine(kSlice);
    if (read.ok()) {
      line = *read;
      break;
    }
    if (interruption_.interrupted()) return Interrupted();
    if (std::optional<zestor::host::ExitStatus> status =
            process_->Wait(std::chrono::milliseconds(0))) {
      // Recording the status here makes End skip both Shutdown and Kill for a process that is
      // already gone.
      ended_ = status;
      return zestor::Error::New("the plug-in ended before its handshake, with " +
                                status->ToString());
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return zestor::Error::New("no handshake from the plug-in within the start time-out");
    }
  }
  ZESTOR_ASSIGN_OR_RETURN(zestor::host::Handshake handshake, zestor::host::ParseHandshake(line));
  ZESTOR_ASSIGN_OR_RETURN(channel_, zestor::host::Connect(handshake, client_));
  while (!channel_->WaitForConnected(std::chrono::system_clock::now() + kSlice)) {
    if (interruption_.interrupted()) return Interrupted();
    if (std::chrono::steady_clock::now() >= deadline) {
      return zestor::Error::New("cannot connect to the plug-in at " + handshake.address);
    }
  }
  provider_ = ovplugin6::Provider::NewStub(channel_);
  StartStdio();
  return {};
}

void PluginHost::StartStdio() {
  stdio_context_ = std::make_unique<grpc::ClientContext>();
  stdio_reader_ = std::thread([this] {
    std::unique_ptr<::plugin::GRPCStdio::Stub> stdio = ::plugin::GRPCStdio::NewStub(channel_);
    google::protobuf::Empty request;
    std::unique_ptr<grpc::ClientReader<::plugin::StdioData>> reader =
        stdio->StreamStdio(stdio_context_.get(), request);
    ::plugin::StdioData data;
    while (reader->Read(&data)) {
      std::lock_guard<std::mutex> lock(stdio_mu_);
      stdio_chunks_.push_back({data.channel() == ::plugin::StdioData::STDERR, data.data()});
    }
    (void)reader->Finish();
  });
}

template <typename Request, typename Response, typename Method>
zestor::Result<Response> PluginHost::Unary(const Request& request, Method method) {
  if (interruption_.interrupted()) return Interrupted();
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + options_.call_timeout);
  Response response;
  // The context lives on this stack frame, so Unwatch has to run before the function returns.
  interruption_.Watch(&context);
  const grpc::Status status = ((*provider_).*method)(&context, request, &response);
  interruption_.Unwatch();
  // Tested ahead of the status, so that a call cancelled by a signal reports "interrupted" and not
  // gRPC's cancellation text.
  if (interruption_.interrupted()) return Interrupted();
  if (!status.ok()) return zestor::Error::New(status.error_message());
  return response;
}

zestor::Result<ovplugin6::GetFunctions_Response> PluginHost::GetFunctions() {
  return Unary<ovplugin6::GetFunctions_Request, ovplugin6::GetFunctions_Response>(
      ovplugin6::GetFunctions_Request(), &ovplugin6::Provider::Stub::GetFunctions);
}

zestor::Result<ovplugin6::CallFunction_Response> PluginHost::CallFunction(
    const ovplugin6::CallFunction_Request& request) {
  return Unary<ovplugin6::CallFunction_Request, ovplugin6::CallFunction_Response>(
      request, &ovplugin6::Provider::Stub::CallFunction);
}

zestor::host::ExitStatus PluginHost::End() {
  if (!ended_ && process_) {
    const std::chrono::milliseconds timeout =
        interruption_.interrupted() ? kInterruptedShutdown : options_.shutdown_timeout;
    // Without a channel there is nobody to ask, so a plug-in that never got through its handshake
    // is killed without a wait.
    if (channel_) {
      std::unique_ptr<::plugin::GRPCController::Stub> controller =
          ::plugin::GRPCController::NewStub(channel_);
      grpc::ClientContext context;
      context.set_deadline(std::chrono::system_clock::now() + timeout);
      ::plugin::Empty request;
      ::plugin::Empty response;
      // The plug-in stops its server at once, so this very call may end
      // without an answer; how the process ends is what counts.
      (void)controller->Shutdown(&context, request, &response);
      ended_ = process_->Wait(timeout);
    }
    if (!ended_) {
      process_->Kill();
      ended_ = process_->Wait(std::chrono::milliseconds(0));
    }
  }
  if (stdio_reader_.joinable()) {
    // Cancelling unblocks a Read that is still waiting; without it the join could hang. The join
    // must also come before the thread object is destroyed, because destroying a joinable
    // std::thread terminates the program.
    stdio_context_->TryCancel();
    stdio_reader_.join();
  }
  return ended_.value_or(zestor::host::ExitStatus{});
}

PluginHost::~PluginHost() { End(); }

std::vector<StdioChunk> PluginHost::StdioChunks() const {
  std::lock_guard<std::mutex> lock(stdio_mu_);
  return stdio_chunks_;
}

}  // namespace zestor::call
