/*
 * Takes one plug-in process from launch to exit. Start sets up the socket directory, the
 * certificate, the process, the handshake and the channel in that order, because each step uses
 * what earlier ones produced. Results are stored straight into the session object, so an error at
 * any step returns early and the members built so far are cleaned up by their destructors.
 * Shutdown needs the channel and process that a successful Start leaves behind.
 */
#include "tools/host/plugin_session.h"

#include "common/text.h"
#include "plugin/internal/plugin/grpc_controller.grpc.pb.h"
#include "tools/host/channel.h"

namespace zestor::host {

zestor::Result<std::unique_ptr<PluginSession>> PluginSession::Start(SessionOptions options) {
  ZESTOR_ASSIGN_OR_RETURN(TempDir dir, TempDir::Make("zestor-host-"));
  std::unique_ptr<PluginSession> session(new PluginSession(std::move(dir)));
  options.env.socket_dir = session->socket_dir();
  if (options.auto_mtls) {
    ZESTOR_ASSIGN_OR_RETURN(session->client_, GenerateClientCertificate());
    options.env.client_cert_pem = session->client_->cert_pem;
  }
  // Build runs only now because the socket directory and certificate must already be in the
  // environment.
  ZESTOR_ASSIGN_OR_RETURN(session->process_, PluginProcess::Start({options.executable, options.args,
                                                                   options.env.Build()}));
  ZESTOR_ASSIGN_OR_RETURN(session->handshake_, session->process_->ReadHandshake(options.timeout));
  zestor::Result<std::shared_ptr<grpc::Channel>> channel =
      ConnectAndWait(session->handshake_, session->client_, options.timeout);
  if (!channel.ok()) {
    // The plug-in's own account of why it refused or never answered.
    return zestor::Error::Wrap(channel.error().Message() + "; plug-in standard error: " +
                                   zestor::Quote(session->process_->Stderr()),
                               channel.error());
  }
  session->channel_ = std::move(channel).value();
  return session;
}

zestor::Result<ExitStatus> PluginSession::Shutdown(std::chrono::milliseconds timeout) {
  std::unique_ptr<::plugin::GRPCController::Stub> controller =
      ::plugin::GRPCController::NewStub(channel_);
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + timeout);
  ::plugin::Empty request;
  ::plugin::Empty response;
  // The plug-in stops its server at once, so this very call may end without
  // an answer; its exit status is what counts.
  (void)controller->Shutdown(&context, request, &response);
  // The wait gets the full timeout again after the call's own deadline, so Shutdown may take about
  // twice the timeout.
  std::optional<ExitStatus> status = process_->Wait(timeout);
  if (!status) return zestor::Error::New("plug-in still running after Shutdown");
  return *status;
}

}  // namespace zestor::host
