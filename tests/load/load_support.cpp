/*
 * Drives the built plug-in for the load and fault tests: it starts a session, opens further
 * connections, checks answers and ends the process. A test holds one session, may add channels
 * made from that session's handshake and certificate, and shuts down last, since the channels need
 * the process alive. Some checks return an empty string for a right answer and a description
 * otherwise, so caller threads can collect them; others record gtest failures directly.
 */
#include "tests/load/load_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <thread>

#include "internal/provider/function_catalogue.h"
#include "tests/load/mixed_calls.h"
#include "tools/host/channel.h"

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

// Failure is recorded in the running test and also returned as null, so callers must check the
// pointer before using it.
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

// A null session is accepted because TearDown also runs when the start failed.
void PrintStderrTailOnFailure(host::PluginSession* session) {
  if (!::testing::Test::HasFailure() || session == nullptr) return;
  const std::string err = session->process().Stderr();
  // With 10000 bytes the tail starts at offset 1808; the size test keeps the unsigned subtraction
  // from wrapping on shorter output.
  std::cerr << "plug-in standard error (last 8 KiB):\n"
            << err.substr(err.size() > 8192 ? err.size() - 8192 : 0);
}

// A failed ASSERT here returns from this function only, so the calling test carries on.
void ShutdownAndExpectCleanEnd(host::PluginSession& session) {
  const std::string socket = session.handshake().address;
  zestor::Result<host::ExitStatus> status = session.Shutdown(kTimeout);
  ASSERT_TRUE(status.ok()) << status.error().Message();
  EXPECT_TRUE(status->exited && status->code == 0) << status->ToString();
  EXPECT_FALSE(std::filesystem::exists(socket)) << socket;
}

// The expected number of functions comes from the catalogue linked into the test, so adding a
// function needs no change here.
std::string CheckGetFunctions(ovplugin6::Provider::Stub& provider,
                              std::chrono::milliseconds timeout) {
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + timeout);
  ovplugin6::GetFunctions_Response response;
  const grpc::Status status =
      provider.GetFunctions(&context, ovplugin6::GetFunctions_Request(), &response);
  if (!status.ok()) return "GetFunctions: " + status.error_message();
  if (static_cast<size_t>(response.functions_size()) != provider::CheckFunctionCount() ||
      response.diagnostics_size() != 0) {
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

zestor::Result<std::unique_ptr<host::PluginProcess>> StartDroppingHost(
    host::PluginSession& session) {
  // The handshake is the first line of standard output; without a newline, find gives npos and
  // substr takes the whole text.
  const std::string out = session.process().Stdout();
  std::map<std::string, std::string> env = {
      {"ZESTOR_DROP_HANDSHAKE", out.substr(0, out.find('\n'))}};
  // Under mutual TLS the second host presents this session's own client certificate and key.
  if (session.client_certificate()) {
    env["ZESTOR_DROP_CERT_PEM"] = session.client_certificate()->cert_pem;
    env["ZESTOR_DROP_KEY_PEM"] = session.client_certificate()->key_pem;
  }
  ZESTOR_ASSIGN_OR_RETURN(std::unique_ptr<host::PluginProcess> dropping,
                          host::PluginProcess::Start({DroppingHostExecutable(), {}, env}));
  // Waiting for the child's line means the caller's delay before killing it does not include its
  // startup.
  zestor::Result<std::string> ready = dropping->ReadStdoutLine(kTimeout);
  if (!ready.ok()) {
    return zestor::Error::New(ready.error().Message() +
                              "; its standard error: " + dropping->Stderr());
  }
  if (*ready != "ready") return zestor::Error::New("the dropping host said " + *ready);
  return dropping;
}

// Polls for about ten seconds and returns the last reading even when it is above the limit, so
// callers must compare the count themselves; an unreadable status ends the wait with nullopt.
std::optional<ProcessStatus> WaitForThreadsAtMost(pid_t pid, long limit) {
  std::optional<ProcessStatus> status;
  for (int i = 0; i < 100; ++i) {
    status = ReadProcessStatus(pid);
    if (!status || status->threads <= limit) break;
    std::this_thread::sleep_for(100ms);
  }
  return status;
}

}  // namespace zestor::load
