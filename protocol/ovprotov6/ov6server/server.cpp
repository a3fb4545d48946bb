/*
 * Builds the server and the per-call state that the RPC handlers run in. TryNew applies the
 * options and constructs Server, which settles its logger options and data directory up front; New
 * turns an option failure into a process exit. A handler then creates a Call, whose constructor
 * combines the host's deadline, the stop queue and the request loggers in one context. The handler
 * may write request data, takes its downstream context from SendingDownstream, and logs the
 * outcome through the same Call. The Call's destructor writes the last trace and ends the
 * contexts, innermost first.
 */
#include "protocol/ovprotov6/ov6server/server.h"

#include <cstdlib>

#include "logging/ovsdklog/test_sink.h"
#include "protocol/internal/logging/keys.h"
#include "protocol/internal/logging/protocol_context.h"
#include "protocol/internal/logging/provider_logger_name.h"
#include "protocol/ovprotov6/ov6server/response_logging.h"
#include "protocol/ovprotov6/ov6server/server_call.h"
#include "protocol/ovprotov6/ov6server/status.h"

namespace ov6server {
namespace {

namespace pl = protocol_logging;

// The request loggers: the SDK loggers' and the provider logger's options,
// and the environment variables their levels come from. With outputs fixed
// for the process they are made once; without (or with a test sink, which
// each request's context holds) they are made in each request's context,
// which takes the standard error stream as it is then.
pl::RequestLoggers RequestLoggersFor(const std::string& name, const ServeConfig& config,
                                     const ServerSystem& system) {
  ovsdklog::Options sdk;
  if (!config.disableLogInitStderr) sdk.push_back(ovsdklog::WithStderrFromInit());
  if (config.disableLogLocation) sdk.push_back(ovsdklog::WithoutLocation());

  // The provider options start as a copy of what both loggers share. Anything added to sdk after
  // this point must be added to provider too, as the output is below.
  ovsdklog::Options provider = sdk;
  // A configured envVar wins, and ProviderLoggerName is then not called. If the name is still
  // empty, the provider logger gets neither a log name nor its own level variable.
  std::string logger_name =
      !config.envVar.empty() ? config.envVar : pl::ProviderLoggerName(name, *system.process_log);
  if (!logger_name.empty()) {
    provider.push_back(ovsdklog::WithLogName(logger_name));
    provider.push_back(
        ovsdklog::WithLevelFromEnv("OV_LOG_PROVIDER", {logger_name}, *system.environment));
  }
  std::vector<std::string> level_variables = {"OV_LOG_SDK", "OV_LOG_SDK_PROTO"};
  if (!logger_name.empty()) {
    level_variables.push_back(ovsdklog::LevelEnvironmentVariable("OV_LOG_PROVIDER", {logger_name}));
  }

  if (system.log_output) {
    sdk.push_back(ovsdklog::WithOutput(system.log_output));
    provider.push_back(ovsdklog::WithOutput(system.log_output));
  }
  // For example, disableLogInitStderr with no log_output and no sink leaves this false and selects
  // kPerRequest. Setting log_output turns that into kOnce, while a non-null useLoggingSink forces
  // kPerRequest whatever the outputs are.
  const bool fixed_outputs = !config.disableLogInitStderr || system.log_output != nullptr;
  const pl::RequestLoggers::Making making = config.useLoggingSink == nullptr && fixed_outputs
                                                ? pl::RequestLoggers::Making::kOnce
                                                : pl::RequestLoggers::Making::kPerRequest;
  return pl::RequestLoggers(std::move(sdk), std::move(provider), std::move(level_variables),
                            *system.environment, making);
}

// The context of the host's deadline, and what ends it; the background
// context when there is none. A deadline centuries away is no deadline: it
// would not fit the clock's range.
std::pair<zestor::Context, zestor::CancelFunc> DeadlineContext(const grpc::ServerContext* context) {
  using std::chrono::system_clock;
  if (context != nullptr) {
    const system_clock::time_point deadline = context->deadline();
    const system_clock::time_point now = system_clock::now();
    // 876,000 hours, or 100 years of 365 days. gRPC reports a call without a deadline as the
    // largest time_point, which fails the test below and gets the background context.
    const system_clock::duration far = std::chrono::hours(24 * 365 * 100);
    if (deadline < now + far) {
      // The wall-clock deadline becomes a time left on the steady clock, so a later change of the
      // system time does not move it. A deadline 5 s ahead becomes steady now + 5 s; one 2 s in
      // the past is clamped to zero, so the context is due at once.
      auto remaining = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          deadline > now ? deadline - now : system_clock::duration::zero());
      return zestor::Context().WithDeadline(std::chrono::steady_clock::now() + remaining);
    }
  }
  return {zestor::Context(), zestor::CancelFunc()};
}

}  // namespace

// Members are initialized in their declaration order, not in the order of this list.
// request_loggers_ reads name_ and system_, so both must stay declared before it; the parameter
// `name` has been moved from by then. The data directory is read from the environment once, here.
Server::Server(std::string name, std::shared_ptr<ovprotov6::ProviderServer> downstream,
               const ServeConfig& config, const ServerSystem& system)
    : downstream_(std::move(downstream)),
      test_handle_(config.useLoggingSink),
      name_(std::move(name)),
      protocol_data_(system.environment->Get("OV_LOG_SDK_PROTO_DATA_DIR").value_or(""),
                     system.clock, system.data_dir_notice_logged),
      system_(system),
      request_loggers_(RequestLoggersFor(name_, config, system_)) {
  if (!downstream_) zestor::Panic("ov6server: the downstream ProviderServer is null");
}

pl::RequestFields Server::Fields(std::string_view rpc, TypeField type_field,
                                 std::string_view type_name) const {
  pl::RequestFields fields = {
      .address = name_, .rpc = rpc, .version = kProtocolVersion, .type_name = type_name};
  switch (type_field) {
    case TypeField::kResource:
      fields.type_key = pl::kKeyResourceType;
      break;
    case TypeField::kDataSource:
      fields.type_key = pl::kKeyDataSourceType;
      break;
    case TypeField::kEphemeralResource:
      fields.type_key = pl::kKeyEphemeralResourceType;
      break;
    // The type key keeps its default, so kNone goes with an empty type_name.
    case TypeField::kNone:
      break;
  }
  return fields;
}

zestor::Context Server::LoggingContext(const zestor::Context& ctx,
                                       const pl::RequestFields& fields) const {
  zestor::Context with_sink = ctx;
  // The sink has to be in the context before Init runs, because Init derives the loggers from the
  // context it is given. The sink also gets the server's environment in place of its default one.
  if (test_handle_ != nullptr) {
    ovsdklog::TestSinkProcess process;
    process.environment = system_.environment;
    with_sink = ovsdklog::RegisterTestSink(ctx, *test_handle_, process);
  }
  return request_loggers_.Init(with_sink, fields, system_.random);
}

ovprotov6::ProviderServerWithEphemeralResources* Server::EphemeralDownstream() const {
  // Null means the downstream does not implement the ephemeral-resource interface, so callers must
  // check. The pointer is borrowed from downstream_ and must not be deleted.
  return dynamic_cast<ovprotov6::ProviderServerWithEphemeralResources*>(downstream_.get());
}

Server::Call::Call(const Server& server, const grpc::ServerContext* grpc_context,
                   std::string_view rpc, TypeField type_field, std::string_view type_name,
                   bool stoppable)
    : server_(server), rpc_(rpc) {
  auto [incoming, deadline_cancel] = DeadlineContext(grpc_context);
  deadline_cancel_ = deadline_cancel;
  // Holding the shared pointer keeps the cancel set alive for scope_, which is handed only a raw
  // pointer to it.
  if (stoppable) stop_queue_ = server.stop_.Current();
  // The call's context with its loggers, in one derivation when the loggers
  // are made once; a stop ends it, and with it everything derived.
  const pl::RequestFields fields = server.Fields(rpc, type_field, type_name);
  std::optional<zestor::CallValues> loggers =
      server.request_loggers_.Values(incoming, fields, server.system_.random);
  scope_.emplace(incoming, loggers ? std::move(*loggers) : zestor::CallValues(), stop_queue_.get());
  // Without ready-made values, the scope starts empty and the loggers are added to its own
  // context. Deriving from scope_->ctx() rather than from `incoming` keeps the stop cancellation
  // in the result.
  if (!loggers) scope_->Use(server.LoggingContext(scope_->ctx(), fields));
  pl::ProtocolTrace(ctx(), "Received request");
}

// Runs on every return path of a handler, errors included. The trace must come first because ctx()
// reads scope_; the scope is then ended before the deadline context it was derived from.
Server::Call::~Call() {
  pl::ProtocolTrace(ctx(), "Served request");
  scope_.reset();
  deadline_cancel_();
}

void Server::Call::RequestData(std::string_view field,
                               const std::optional<ovprotov6::DynamicValue>& value) const {
  server_.protocol_data_.WriteDynamicValue(ctx(), rpc_, "Request", field, value);
}

void Server::Call::RequestPrivateData(std::string_view field, std::string_view data) const {
  server_.protocol_data_.WritePrivateData(ctx(), rpc_, "Request", field, data);
}

void Server::Call::ResponseData(std::string_view field,
                                const std::optional<ovprotov6::DynamicValue>& value,
                                std::string_view message) const {
  server_.protocol_data_.WriteDynamicValue(ctx(), rpc_, message, field, value);
}

void Server::Call::ResponsePrivateData(std::string_view field, std::string_view data,
                                       std::string_view message) const {
  server_.protocol_data_.WritePrivateData(ctx(), rpc_, message, field, data);
}

zestor::Context Server::Call::SendingDownstream() {
  // Replaces the call's context, so response logging that uses ctx() afterwards sees the start
  // time. Handlers therefore call this after the request records and before any response record.
  scope_->Use(WithRequestStart(ctx(), std::chrono::steady_clock::now()));
  pl::ProtocolTrace(ctx(), "Sending request downstream");
  return ctx();
}

grpc::Status Server::Call::DownstreamError(const zestor::Error& error) const {
  pl::ProtocolError(ctx(), "Error from downstream", {pl::kKeyError, error});
  return StatusFromError(error);
}

zestor::Result<std::unique_ptr<Server>> TryNew(
    std::string name, std::shared_ptr<ovprotov6::ProviderServer> downstream,
    const ServeOpts& options, const ServerSystem& system) {
  ServeConfig config;
  // The config is local to this call, so options that fail partway leave nothing behind and no
  // Server is built.
  zestor::Error error = ApplyServeOpts(options, config);
  if (error) return error;
  return std::make_unique<Server>(std::move(name), std::move(downstream), config, system);
}

std::unique_ptr<Server> New(std::string name, std::shared_ptr<ovprotov6::ProviderServer> downstream,
                            const ServeOpts& options, const ServerSystem& system) {
  zestor::Result<std::unique_ptr<Server>> server =
      TryNew(std::move(name), std::move(downstream), options, system);
  if (!server.ok()) {
    system.process_log->Print(server.error().Message());
    std::exit(1);
  }
  return std::move(server).value();
}

}  // namespace ov6server
