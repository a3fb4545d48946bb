#include "tests/load/load_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/host/channel.h"
#include "tests/load/mixed_calls.h"

namespace zestor::load {

zestor::Result<std::unique_ptr<host::PluginSession>> StartPlugin(const std::string& executable,
                                                                 bool auto_mtls,
                                                                 const std::string& log_level) {
  host::SessionOptions options;
  options.executable = executable;
  options.auto_mtls = auto_mtls;
  options.timeout = kTimeout;
  options.env.extra["OV_LOG_SDK"] = log_level;
  options.env.extra["OV_LOG_PROVIDER_ZESTOR"] = log_level;
  return host::PluginSession::Start(std::move(options));
}

std::shared_ptr<grpc::Channel> NewConnection(const host::PluginSession& session) {
  grpc::ChannelArguments args;
  // A subchannel pool of the channel's own: channels with equal arguments
  // would otherwise share one connection.
  args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
  zestor::Result<std::shared_ptr<grpc::Channel>> channel =
      host::Connect(session.handshake(), session.client_certificate(), std::move(args));
  if (!channel.ok()) {
    ADD_FAILURE() << channel.error().Message();
    return nullptr;
  }
  return *channel;
}

void ShutdownAndExpectCleanEnd(host::PluginSession& session) {
  const std::string socket = session.handshake().address;
  zestor::Result<host::ExitStatus> status = session.Shutdown(kTimeout);
  ASSERT_TRUE(status.ok()) << status.error().Message();
  EXPECT_TRUE(status->exited && status->code == 0) << status->ToString();
  EXPECT_FALSE(std::filesystem::exists(socket)) << socket;
}

std::string CheckGetFunctions(ovplugin6::Provider::Stub& provider,
                              std::chrono::milliseconds timeout) {
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + timeout);
  ovplugin6::GetFunctions_Response response;
  const grpc::Status status =
      provider.GetFunctions(&context, ovplugin6::GetFunctions_Request(), &response);
  if (!status.ok()) return "GetFunctions: " + status.error_message();
  if (response.functions_size() != 36 || response.diagnostics_size() != 0) {
    return "GetFunctions: " + std::to_string(response.functions_size()) + " functions, " +
           std::to_string(response.diagnostics_size()) + " diagnostics";
  }
  return "";
}

void ExpectServing(const std::shared_ptr<grpc::Channel>& channel) {
  ASSERT_NE(channel, nullptr);
  auto provider = ovplugin6::Provider::NewStub(channel);
  for (const MixedCall& call : MixedCalls()) {
    SCOPED_TRACE(call.label);
    EXPECT_EQ(CallAndCheck(*provider, call, kTimeout), "");
  }
  EXPECT_EQ(CheckGetFunctions(*provider, kTimeout), "");
}

}  // namespace zestor::load
