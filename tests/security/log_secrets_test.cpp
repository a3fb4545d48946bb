// Nothing secret reaches the plug-in's log records at any level: not the
// private keys of automatic mutual TLS, not the argument values of calls.
// The plug-in runs with every logging level variable at its most verbose,
// without protocol data files.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/internal/plugin/grpc_controller.grpc.pb.h"
#include "tests/security/security_support.h"
#include "tests/security/test_certificate.h"
#include "tools/host/channel.h"
#include "tools/host/client_certificate.h"

namespace zestor::security {
namespace {

// The distinctive argument text, and texts built around it.
constexpr char kSecret[] = "zestor-secret-3b7e91c4d2";

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

// The lines of a PEM block's base64 body.
std::vector<std::string> PemBodyLines(const std::string& pem) {
  std::vector<std::string> lines;
  std::istringstream in(pem);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.rfind("-----", 0) != 0) lines.push_back(line);
  }
  return lines;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

ovplugin6::CallFunction_Request Call(const std::string& name,
                                     const std::vector<std::string>& msgpack) {
  ovplugin6::CallFunction_Request request;
  request.set_name(name);
  for (const std::string& arg : msgpack) request.add_arguments()->set_msgpack(arg);
  return request;
}

TEST(LogSecretsTest, NoKeyAndNoArgumentValueInAnyLogRecord) {
  zestor::Result<host::ClientCertificate> client = host::GenerateClientCertificate();
  ASSERT_TRUE(client.ok()) << client.error().Message();
  host::HostEnvironment env;
  env.client_cert_pem = client->cert_pem;
  for (const char* variable :
       {"OV_LOG_SDK", "OV_LOG_SDK_PROTO", "OV_LOG_SDK_FRAMEWORK", "OV_LOG_PROVIDER_ZESTOR"}) {
    env.extra[variable] = "trace";
  }
  // The test sink's level (read only where a test sink is registered) and
  // the gRPC library's own verbosity, routed into the same records.
  env.extra["OV_LOG"] = "TRACE";
  env.extra["GRPC_VERBOSITY"] = "DEBUG";
  zestor::Result<StartedPlugin> started = StartPlugin(env);
  ASSERT_TRUE(started.ok()) << started.error().Message();
  StartedPlugin& plugin = *started;
  zestor::Result<host::Handshake> handshake = plugin.process->ReadHandshake(kTimeout);
  ASSERT_TRUE(handshake.ok()) << handshake.error().Message();
  zestor::Result<std::shared_ptr<grpc::Channel>> channel =
      host::ConnectAndWait(*handshake, *client, kTimeout);
  ASSERT_TRUE(channel.ok()) << channel.error().Message();
  auto provider = ovplugin6::Provider::NewStub(*channel);

  const std::string secret = kSecret;
  const std::string s = MsgPackStr(secret);
  const std::string dynamic_string = std::string("\x92\xc4\x08\"string\"", 11) + MsgPackStr(secret);
  struct Case {
    ovplugin6::CallFunction_Request request;
    bool function_error;
  };
  std::vector<Case> cases = {
      {Call("not_empty", {s}), false},
      {Call("empty", {s}), false},
      {Call("starts_with", {s, MsgPackStr(secret + "-tail")}), false},
      {Call("ends_with", {s, MsgPackStr(std::string("head-") + secret)}), false},
      {Call("uppercased", {s}), false},
      {Call("lowercased", {s}), false},
      {Call("regex", {MsgPackStr(std::string("^") + secret), s}), false},
      {Call("valid_json", {MsgPackStr(std::string("{\"k\":\"") + secret + "\"}")}), false},
      {Call("valid_yaml", {MsgPackStr(std::string("k: ") + secret)}), false},
      {Call("expired", {s}), false},
      {Call("ip", {s}), false},
      {Call("cidr", {s}), false},
      {Call("contains", {std::string("\x91") + s, s}), false},
      {Call("key", {s, std::string("\x81") + s + s}), false},
      {Call("value", {s, std::string("\x81") + s + s}), false},
      {Call("not_null", {dynamic_string}), false},
      // A text where a number belongs: an argument error, logged at error
      // level, must not quote the argument either.
      {Call("between", {MsgPackFixInt(1), s, MsgPackFixInt(5)}), true},
      {Call("http_success", {s}), true},
      // A pattern that does not compile: its error quotes the pattern.
      {Call("regex", {MsgPackStr(std::string("(") + secret), s}), true},
  };
  // The same text in the JSON form of an argument, where it belongs and
  // where a number does.
  ovplugin6::CallFunction_Request json_call;
  json_call.set_name("not_empty");
  json_call.add_arguments()->set_json(std::string("\"") + secret + "\"");
  cases.push_back({json_call, false});
  ovplugin6::CallFunction_Request json_error_call;
  json_error_call.set_name("positive");
  json_error_call.add_arguments()->set_json(std::string("\"") + secret + "\"");
  cases.push_back({json_error_call, true});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.name());
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + kTimeout);
    ovplugin6::CallFunction_Response response;
    const grpc::Status status = provider->CallFunction(&context, c.request, &response);
    ASSERT_TRUE(status.ok()) << status.error_message();
    EXPECT_EQ(response.has_error(), c.function_error) << response.error().text();
  }

  std::unique_ptr<::plugin::GRPCController::Stub> controller =
      ::plugin::GRPCController::NewStub(*channel);
  {
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + kTimeout);
    ::plugin::Empty empty;
    (void)controller->Shutdown(&context, empty, &empty);
  }
  std::optional<host::ExitStatus> status = plugin.process->Wait(kTimeout);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited && status->code == 0) << status->ToString();

  const std::string logs = plugin.process->Stderr();

  // The records were written at trace level, for every call, and the
  // argument errors at error level: the scan below sees everything.
  EXPECT_GE(Count(logs, "\"@message\":\"Received request\""), cases.size());
  EXPECT_GE(Count(logs, "\"@module\":\"sdk.framework\""), cases.size());
  EXPECT_EQ(Count(logs, "\"@message\":\"Response contains function error\""), 4u);

  std::vector<std::pair<std::string, std::string>> secrets = {
      {"the argument text", secret},
      {"the argument text in hexadecimal", Hex(secret)},
      {"a private key", "PRIVATE KEY"},
  };
  for (const std::string& line : PemBodyLines(client->key_pem)) {
    secrets.push_back({"the host's private key", line});
  }
  for (const auto& [what, text] : secrets) {
    EXPECT_EQ(logs.find(text), std::string::npos) << what << " in the log: " << text;
  }
  if (HasFailure()) std::cerr << "plug-in standard error:\n" << logs;
}

}  // namespace
}  // namespace zestor::security
