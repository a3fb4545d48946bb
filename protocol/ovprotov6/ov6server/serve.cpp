/*
 * Builds the serving library's configuration from the serve options and runs it. Normally the
 * library serves on the calling thread. In managed debug it serves on a second thread, while the
 * caller waits for the reattach configuration, prints the instructions and blocks until the
 * library signals its end. ManagedDebugScope holds what the two threads need to stop, and its
 * destructor runs on each return path, so an error also ends the serve task.
 */
#include "protocol/ovprotov6/ov6server/serve.h"

#include <cstdio>
#include <thread>

#include "common/context.h"
#include "logging/ovsdklog/logger_opts.h"
#include "plugin/serve.h"
#include "protocol/ovprotov6/ov6server/protobuf_log.h"
#include "protocol/ovprotov6/ov6server/reattach_instructions.h"
#include "protocol/ovprotov6/ov6server/signal_watch.h"

namespace ov6server {
namespace {

void WriteStdout(std::string_view text) {
  // The view need not end in a null character, so its length is passed. The flush matters because
  // Serve goes on blocking after the instructions are written, and text for a pipe would otherwise
  // stay in the buffer.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// The managed-debug state that lives exactly as long as Serve: the
// cancellable context, the signal watch that cancels it, and the serve task.
// Destruction stops signal delivery, cancels the context, then waits for the
// serve task, which ends once the context has ended.
class ManagedDebugScope {
 public:
  ManagedDebugScope() {
    auto [ctx, cancel] = zestor::Context::Background().WithCancel();
    ctx_ = ctx;
    cancel_ = cancel;
  }
  ~ManagedDebugScope() {
    watch_.reset();
    cancel_();
    // Joining before the cancel above could wait forever, for example after a reattach timeout,
    // when no signal has ended the context. The thread is not joinable if WatchSignals failed
    // before StartServe, and joining it then would throw.
    if (serve_task_.joinable()) serve_task_.join();
  }
  ManagedDebugScope(const ManagedDebugScope&) = delete;
  ManagedDebugScope& operator=(const ManagedDebugScope&) = delete;

  zestor::Error WatchSignals(const std::vector<int>& signals) {
    ZESTOR_ASSIGN_OR_RETURN(watch_, SignalWatch::Start(signals, cancel_));
    return {};
  }
  const zestor::Context& ctx() const { return ctx_; }
  void StartServe(std::function<void()> serve) { serve_task_ = std::thread(std::move(serve)); }

 private:
  zestor::Context ctx_;
  zestor::CancelFunc cancel_;
  std::unique_ptr<SignalWatch> watch_;
  std::thread serve_task_;
};

// Waits for the reattach configuration, then prints the instructions.
zestor::Error PrintReattachInstructions(const std::string& name, const ServeConfig& config,
                                        zestor::plugin::Handoff<zestor::plugin::ReattachConfig>& ch,
                                        const ServeHooks& hooks) {
  // An empty result means either that the time ran out or that the queue was closed, and the check
  // under the hub's mutex below tells the two apart.
  std::optional<zestor::plugin::ReattachConfig> received =
      ch.TakeFor(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          config.managedDebugReattachConfigTimeout));
  if (!received) {
    bool closed = false;
    {
      std::lock_guard<std::mutex> lock(ch.hub()->mu);
      closed = ch.ClosedLocked();
    }
    if (closed) return zestor::Error::New("nil reattach configuration received");
    return zestor::Error::New("timeout waiting on reattach configuration");
  }
  reattachConfig reattach;
  reattach.Protocol = received->Protocol;
  reattach.ProtocolVersion = received->ProtocolVersion;
  reattach.Pid = received->Pid;
  reattach.Test = received->Test;
  reattach.Addr = {received->Addr.Network, received->Addr.String};
  zestor::Result<std::string> json = ReattachString(name, reattach);
  if (!json.ok()) {
    return zestor::Error::WrapPrefix("Error building reattach string", json.error());
  }
  // Reached only once the JSON exists, so on any error nothing is written to standard output.
  hooks.write_stdout(ReattachInstructions(*json));
  return {};
}

}  // namespace

std::unique_ptr<zestor::plugin::GRPCServerBuilder> NewGRPCServer(
    std::vector<zestor::plugin::ServerOption> options) {
  options.push_back(zestor::plugin::MaxRecvMsgSize(kMaxMessageSize));
  options.push_back(zestor::plugin::MaxSendMsgSize(kMaxMessageSize));
  return zestor::plugin::DefaultGRPCServer(std::move(options));
}

const ServeHooks& ProcessServeHooks() {
  // The object is never deleted, so the returned reference stays valid even while other static
  // objects are destroyed at exit.
  static const ServeHooks* hooks = new ServeHooks{
      [](zestor::plugin::ServeConfig config) { zestor::plugin::Serve(config); }, WriteStdout};
  return *hooks;
}

zestor::Error Serve(std::string name, ProviderServerFactory factory, const ServeOpts& opts,
                    const ServeHooks& hooks) {
  ServeConfig config;
  // Options run before anything is built or started, so a failing one leaves nothing to undo.
  ZESTOR_RETURN_IF_ERROR(ApplyServeOpts(opts, config));

  zestor::plugin::ServeConfig plugin_config;
  plugin_config.HandshakeConfig.ProtocolVersion = kProtocolVersion6;
  plugin_config.HandshakeConfig.MagicCookieKey = kMagicCookieKey;
  plugin_config.HandshakeConfig.MagicCookieValue = kMagicCookieValue;
  // The factory is moved because it is not needed again, but the name is not, since the reattach
  // instructions below use it.
  plugin_config.Plugins[kProviderPluginName] =
      std::make_shared<GRPCProviderPlugin>(std::move(factory), opts, name);
  plugin_config.GRPCServer = NewGRPCServer;
  plugin_config.Logger = config.logger;

  // The protobuf runtime's own messages (a request refused for a text field
  // that is not UTF-8) become records like the protocol server's.
  ovsdklog::Options protobuf_log_options;
  if (!config.disableLogInitStderr) protobuf_log_options.push_back(ovsdklog::WithStderrFromInit());
  if (config.disableLogLocation) protobuf_log_options.push_back(ovsdklog::WithoutLocation());
  // This must be a named object: a temporary would end on this line. It is declared before the
  // debug scope, so it is destroyed after the scope has joined the serve task and covers the whole
  // serve.
  const ProtobufLogRoute protobuf_log(std::move(protobuf_log_options));

  // Managed debug: a context that a stop signal ends, and the queues through
  // which the serving library reports its address and its end.
  std::unique_ptr<ManagedDebugScope> scope;
  if (config.managedDebug) {
    scope = std::make_unique<ManagedDebugScope>();
    // The watch starts before the serve task, so a stop signal that arrives during start-up
    // already cancels the context. If it cannot start, nothing is served.
    ZESTOR_RETURN_IF_ERROR(scope->WatchSignals(config.managedDebugStopSignals));
    config.debugCh = std::make_shared<zestor::plugin::Handoff<zestor::plugin::ReattachConfig>>(
        std::make_shared<zestor::plugin::WaitHub>());
    config.debugCloseCh = std::make_shared<zestor::plugin::DoneSignal>();
    config.debugCtx = scope->ctx();
  }
  // Also taken when an option has set a queue without managed debug. The library then runs in test
  // mode with that option's queue and context, but on the calling thread.
  if (config.debugCh) {
    zestor::plugin::ServeTestConfig test;
    test.Context = config.debugCtx;
    test.ReattachConfigCh = config.debugCh;
    test.CloseCh = config.debugCloseCh;
    test.SyncStdio = false;
    plugin_config.Test = std::move(test);
  }

  if (!config.managedDebug) {
    hooks.plugin_serve(std::move(plugin_config));
    return {};
  }

  // The task owns its copy of the hook and the moved configuration, so it refers to no local of
  // Serve. The captured configuration is const inside the lambda, so the hook receives a copy.
  scope->StartServe([serve = hooks.plugin_serve, plugin_config = std::move(plugin_config)] {
    serve(plugin_config);
  });
  ZESTOR_RETURN_IF_ERROR(PrintReattachInstructions(name, config, *config.debugCh, hooks));
  // A stop signal cancels the context, the library then finishes and closes this signal, and only
  // then does Serve return.
  config.debugCloseCh->Wait();
  return {};
}

}  // namespace ov6server
