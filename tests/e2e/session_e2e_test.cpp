// The executable started as the host starts it, over plain text and under
// automatic mutual TLS: the provider's RPCs, health, reflection, Shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>

#include "internal/provider/function_catalogue.h"
#include "plugin/internal/grpcstd/grpc/health/v1/health.grpc.pb.h"
#include "plugin/internal/grpcstd/grpc/reflection/v1/reflection.grpc.pb.h"
#include "plugin/internal/grpcstd/grpc/reflection/v1alpha/reflection.grpc.pb.h"
#include "tests/e2e/e2e_support.h"
#include "tools/host/channel.h"

namespace zestor::e2e {
namespace {

// Drives a plug-in through host::PluginSession, with the bool parameter switching automatic mutual
// TLS on or off. SetUp starts a new process and a provider stub for each test, the test bodies
// make their RPCs over the session's one channel, and ShutdownAndCheck ends the process and looks
// for a leftover socket. TearDown prints the plug-in's standard error after a failure. The mutual
// TLS test at the end stands apart from the fixture, because it opens its own connections with
// wrong credentials beside a running session.
class SessionTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    host::SessionOptions options;
    options.executable = ProviderExecutable();
    options.auto_mtls = GetParam();
    zestor::Result<std::unique_ptr<host::PluginSession>> started =
        host::PluginSession::Start(options);
    // A fatal failure in SetUp skips the test body but not TearDown, which is why TearDown tests
    // session_ before using it.
    ASSERT_TRUE(started.ok()) << started.error().Message();
    session_ = std::move(started).value();
    provider_ = ovplugin6::Provider::NewStub(session_->channel());
  }

  void TearDown() override {
    // The plug-in's log records and any crash report explain a failure.
    if (HasFailure() && session_) {
      std::cerr << "plug-in standard error:\n" << session_->process().Stderr();
    }
  }

  // Ends the plug-in through Shutdown and checks that it left nothing.
  void ShutdownAndCheck() {
    const std::string socket = session_->handshake().address;
    zestor::Result<host::ExitStatus> status = session_->Shutdown(kTimeout);
    // A fatal check returns from this helper alone, not from the calling test, so the tests call
    // it as their last step.
    ASSERT_TRUE(status.ok()) << status.error().Message();
    EXPECT_TRUE(status->exited && status->code == 0) << status->ToString();
    EXPECT_FALSE(std::filesystem::exists(socket)) << socket;
  }

  // Declared before provider_, so the stub is destroyed first and the session afterwards.
  std::unique_ptr<host::PluginSession> session_;
  std::unique_ptr<ovplugin6::Provider::Stub> provider_;
};

TEST_P(SessionTest, HandshakeAnnouncesProtocolSixOnAUnixSocketInTheGivenDirectory) {
  const host::Handshake& handshake = session_->handshake();
  EXPECT_EQ(handshake.core_protocol_version, 1);
  EXPECT_EQ(handshake.app_protocol_version, 6);
  EXPECT_EQ(handshake.network, "unix");
  EXPECT_EQ(handshake.protocol, "grpc");
  EXPECT_FALSE(handshake.multiplex);
  const std::filesystem::path socket(handshake.address);
  EXPECT_EQ(socket.parent_path(), std::filesystem::path(session_->socket_dir()));
  EXPECT_EQ(socket.filename().string().rfind("plugin", 0), 0u);
  EXPECT_TRUE(std::filesystem::is_socket(socket));
  // The certificate must be present exactly when automatic mutual TLS is on: in the Plain run
  // GetParam() is false, so empty() must be true.
  EXPECT_EQ(handshake.server_cert_base64.empty(), !GetParam());
  if (GetParam()) {
    EXPECT_TRUE(host::CertificatePemFromBase64Der(handshake.server_cert_base64).ok());
  }
  ShutdownAndCheck();
}

TEST_P(SessionTest, ProviderSchemaAndFunctions) {
  ovplugin6::GetProviderSchema_Response schema;
  {
    // A grpc::ClientContext serves a single RPC, so each call here gets its own, together with a
    // fresh deadline.
    grpc::ClientContext context;
    SetDeadline(context);
    const grpc::Status status =
        provider_->GetProviderSchema(&context, ovplugin6::GetProviderSchema_Request(), &schema);
    ASSERT_TRUE(status.ok()) << status.error_message();
  }
  EXPECT_EQ(schema.diagnostics_size(), 0);
  EXPECT_EQ(schema.functions().count("between"), 1u);

  ovplugin6::GetFunctions_Response functions;
  {
    grpc::ClientContext context;
    SetDeadline(context);
    const grpc::Status status =
        provider_->GetFunctions(&context, ovplugin6::GetFunctions_Request(), &functions);
    ASSERT_TRUE(status.ok()) << status.error_message();
  }
  // The expected number comes from the catalogue linked into the test, so it needs no edit here
  // when functions are added or removed.
  EXPECT_EQ(static_cast<size_t>(functions.functions_size()), provider::CheckFunctionCount());
  ASSERT_EQ(functions.functions().count("between"), 1u);
  EXPECT_EQ(functions.functions().at("between").parameters_size(), 3);
  ShutdownAndCheck();
}

TEST_P(SessionTest, CallFunctionResultsAndArgumentErrors) {
  struct Case {
    const char* name;
    ovplugin6::CallFunction_Request request;
    std::string want_result;  // MessagePack; empty when an error is expected
    // Zero-based position of the rejected argument, or -1 when a result is expected; the 1 below
    // points at the text "x" in second place.
    int want_error_argument;
    std::string want_error_reason = "";  // the end of the error's text, after the framework's
  };
  const std::string big_text(8 << 20, 'x');  // above gRPC's default 4 MiB limit
  // A MessagePack str 32 header: 0xdb, then the length in four big-endian bytes. 8 << 20 is
  // 8388608, or 0x00800000, hence 00 80 00 00. The explicit count 5 is needed because the literal
  // holds zero bytes, and a plain C string conversion would stop after the first byte. Resizing
  // big_text means changing these bytes too.
  const std::string big_msgpack = std::string("\xdb\x00\x80\x00\x00", 5) + big_text;
  const std::vector<Case> cases = {
      {"between 1 10 5",
       CallRequest("between", {MsgPackFixInt(1), MsgPackFixInt(10), MsgPackFixInt(5)}), "\xc3", -1},
      {"between 1 10 11",
       CallRequest("between", {MsgPackFixInt(1), MsgPackFixInt(10), MsgPackFixInt(11)}), "\xc2",
       -1},
      {"between with a text",
       CallRequest("between", {MsgPackFixInt(1), MsgPackFixStr("x"), MsgPackFixInt(5)}), "", 1,
       "\n\nUnable to unmarshal DynamicValue at position 1: error parsing \"x\" as number: "
       "unexpected \"x\" at offset 0"},
      {"not_empty of 8 MiB", CallRequest("not_empty", {big_msgpack}), "\xc3", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grpc::ClientContext context;
    SetDeadline(context);
    ovplugin6::CallFunction_Response response;
    const grpc::Status status = provider_->CallFunction(&context, c.request, &response);
    // A rejected argument travels inside the response, so the RPC status must be OK in the error
    // case as well.
    ASSERT_TRUE(status.ok()) << status.error_message();
    if (c.want_error_argument < 0) {
      EXPECT_FALSE(response.has_error()) << response.error().text();
      EXPECT_EQ(response.result().msgpack(), c.want_result);
    } else {
      ASSERT_TRUE(response.has_error());
      const std::string& text = response.error().text();
      EXPECT_TRUE(text.starts_with("Unable to Convert Function Argument: ")) << text;
      EXPECT_TRUE(text.ends_with(c.want_error_reason)) << text;
      // Presence is checked apart from the value, because an unset number reads as 0, which would
      // look like the first argument.
      ASSERT_TRUE(response.error().has_function_argument());
      EXPECT_EQ(response.error().function_argument(), c.want_error_argument);
    }
  }
  ShutdownAndCheck();
}

TEST_P(SessionTest, HealthServesThePluginAndTheWholeServer) {
  auto health = grpc::health::v1::Health::NewStub(session_->channel());
  struct Case {
    std::string service;
    bool found;
  };
  for (const Case& c : std::vector<Case>{{"", true}, {"plugin", true}, {"other", false}}) {
    SCOPED_TRACE(c.service);
    grpc::ClientContext context;
    SetDeadline(context);
    grpc::health::v1::HealthCheckRequest request;
    request.set_service(c.service);
    grpc::health::v1::HealthCheckResponse response;
    const grpc::Status status = health->Check(&context, request, &response);
    // A known service answers with a status inside the response, an unknown one with the RPC
    // status NOT_FOUND and no health value to read.
    if (c.found) {
      ASSERT_TRUE(status.ok()) << status.error_message();
      EXPECT_EQ(response.status(), grpc::health::v1::HealthCheckResponse::SERVING);
    } else {
      EXPECT_EQ(status.error_code(), grpc::StatusCode::NOT_FOUND);
    }
  }
  ShutdownAndCheck();
}

// The two reflection versions share their messages' shapes.
#define REFLECTION_VERSION(Name, ns)                               \
  struct Name {                                                    \
    using Service = ns::ServerReflection;                          \
    using ServerReflectionRequest = ns::ServerReflectionRequest;   \
    using ServerReflectionResponse = ns::ServerReflectionResponse; \
  };
// Each expansion yields a struct of type aliases, so ListServices can take the reflection version
// as one template argument.
REFLECTION_VERSION(ReflectionV1, grpc::reflection::v1)
REFLECTION_VERSION(ReflectionV1Alpha, grpc::reflection::v1alpha)
#undef REFLECTION_VERSION

template <typename Reflection>
std::set<std::string> ListServices(const std::shared_ptr<grpc::Channel>& channel) {
  auto stub = Reflection::Service::NewStub(channel);
  grpc::ClientContext context;
  SetDeadline(context);
  auto stream = stub->ServerReflectionInfo(&context);
  typename Reflection::ServerReflectionRequest request;
  // Setting this field is what selects the list request in the message's oneof.
  request.set_list_services("");
  std::set<std::string> names;
  // Stream errors are not reported here: the set stays empty or short, and the caller then fails
  // on each missing name.
  if (!stream->Write(request)) return names;
  // Closes the sending side so that the server can end its stream; otherwise the Read loop would
  // wait for further responses until the deadline.
  stream->WritesDone();
  typename Reflection::ServerReflectionResponse response;
  while (stream->Read(&response)) {
    for (const auto& service : response.list_services_response().service()) {
      names.insert(service.name());
    }
  }
  (void)stream->Finish();
  return names;
}

TEST_P(SessionTest, ReflectionListsEveryServiceInBothVersions) {
  const std::set<std::string> want = {"ovplugin6.Provider",
                                      "plugin.GRPCBroker",
                                      "plugin.GRPCController",
                                      "plugin.GRPCStdio",
                                      "grpc.health.v1.Health",
                                      "grpc.reflection.v1.ServerReflection",
                                      "grpc.reflection.v1alpha.ServerReflection"};
  const std::set<std::string> v1 = ListServices<ReflectionV1>(session_->channel());
  const std::set<std::string> v1alpha = ListServices<ReflectionV1Alpha>(session_->channel());
  // The check goes one way: each wanted name must be listed by both versions, while additional
  // names do not fail it.
  for (const std::string& name : want) {
    EXPECT_EQ(v1.count(name), 1u) << name;
    EXPECT_EQ(v1alpha.count(name), 1u) << name;
  }
  ShutdownAndCheck();
}

INSTANTIATE_TEST_SUITE_P(PlainAndMutualTLS, SessionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // The text becomes the last part of the test's name, as in
                           // PlainAndMutualTLS/SessionTest.ProviderSchemaAndFunctions/Plain for
                           // the value false.
                           return info.param ? "AutoMTLS" : "Plain";
                         });

// Under automatic mutual TLS a host must present the certificate it handed
// to the plug-in: none, or another one, is refused.
TEST(MutualTLSTest, ConnectionsWithoutTheHostsCertificateAreRefused) {
  host::SessionOptions options;
  options.executable = ProviderExecutable();
  zestor::Result<std::unique_ptr<host::PluginSession>> started =
      host::PluginSession::Start(options);
  ASSERT_TRUE(started.ok()) << started.error().Message();
  host::PluginSession& session = **started;
  // auto_mtls was left at its default; a server certificate in the handshake confirms that this
  // session runs under mutual TLS, without which the cases below would prove nothing.
  ASSERT_FALSE(session.handshake().server_cert_base64.empty());

  zestor::Result<host::ClientCertificate> stranger = host::GenerateClientCertificate();
  ASSERT_TRUE(stranger.ok());
  host::Handshake plain_handshake = session.handshake();
  plain_handshake.server_cert_base64.clear();
  struct Case {
    const char* name;
    host::Handshake handshake;
    std::optional<host::ClientCertificate> client;
  };
  const std::vector<Case> cases = {
      {"no client certificate", session.handshake(), std::nullopt},
      {"another client certificate", session.handshake(), *stranger},
      {"plain text", plain_handshake, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Connect has to succeed even for a connection that will be refused: gRPC connects lazily, so
    // the refusal shows in the call below. ConnectAndWait would not fit here.
    zestor::Result<std::shared_ptr<grpc::Channel>> channel = host::Connect(c.handshake, c.client);
    ASSERT_TRUE(channel.ok());
    auto provider = ovplugin6::Provider::NewStub(*channel);
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(3));
    ovplugin6::GetFunctions_Response response;
    const grpc::Status status =
        provider->GetFunctions(&context, ovplugin6::GetFunctions_Request(), &response);
    // UNAVAILABLE shows that the connection itself failed. A server that merely stalled would end
    // the call after three seconds with DEADLINE_EXCEEDED instead.
    EXPECT_EQ(status.error_code(), grpc::StatusCode::UNAVAILABLE) << status.error_message();
    EXPECT_EQ(response.functions_size(), 0);
  }

  // The host's own certificate still works.
  auto provider = ovplugin6::Provider::NewStub(session.channel());
  grpc::ClientContext context;
  SetDeadline(context);
  ovplugin6::GetFunctions_Response response;
  EXPECT_TRUE(provider->GetFunctions(&context, ovplugin6::GetFunctions_Request(), &response).ok());
  // An orderly end here also shows that the refused attempts did not disturb the running plug-in.
  zestor::Result<host::ExitStatus> status = session.Shutdown(kTimeout);
  ASSERT_TRUE(status.ok()) << status.error().Message();
  EXPECT_TRUE(status->exited && status->code == 0) << status->ToString();
}

}  // namespace
}  // namespace zestor::e2e
