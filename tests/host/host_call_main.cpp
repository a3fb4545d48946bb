// zestor-host-call: starts a provider plug-in the way the host does (magic
// cookie, private socket directory, automatic mutual TLS), calls one of its
// functions and prints the result, then shuts the plug-in down.
//
//   zestor-host-call PLUGIN FUNCTION [JSON-ARGUMENT...]
//   zestor-host-call build/release/orvane-provider-zestor between 1 10 5   # prints true
//
// Exit status: 0 when the call returned a result, 1 on a function error or
// any failure on the way.
#include <cstdio>
#include <string>
#include <vector>

#include "common/text.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "tests/host/plugin_session.h"

namespace {

// The text of a MessagePack result, for the single-byte forms a check
// function returns; anything else is shown as hexadecimal bytes.
std::string DescribeMsgPack(const std::string& bytes) {
  if (bytes == "\xc3") return "true";
  if (bytes == "\xc2") return "false";
  if (bytes == "\xc0") return "null";
  std::string hex = "msgpack:";
  for (unsigned char c : bytes) hex += zestor::Format("%02x", c);
  return hex;
}

int Fail(const std::string& message, zestor::host::PluginSession* session) {
  std::fprintf(stderr, "zestor-host-call: %s\n", message.c_str());
  if (session != nullptr) {
    std::fprintf(stderr, "plug-in standard error:\n%s", session->process().Stderr().c_str());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PLUGIN FUNCTION [JSON-ARGUMENT...]\n", argv[0]);
    return 2;
  }
  zestor::host::SessionOptions options;
  options.executable = argv[1];
  zestor::Result<std::unique_ptr<zestor::host::PluginSession>> started =
      zestor::host::PluginSession::Start(options);
  if (!started.ok()) return Fail(started.error().Message(), nullptr);
  zestor::host::PluginSession& session = **started;

  std::unique_ptr<ovplugin6::Provider::Stub> provider =
      ovplugin6::Provider::NewStub(session.channel());
  ovplugin6::CallFunction_Request request;
  request.set_name(argv[2]);
  for (int i = 3; i < argc; ++i) request.add_arguments()->set_json(argv[i]);
  ovplugin6::CallFunction_Response response;
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
  const grpc::Status status = provider->CallFunction(&context, request, &response);
  if (!status.ok()) return Fail("CallFunction: " + status.error_message(), &session);

  int exit_code = 0;
  if (response.has_error()) {
    std::string text = "function error: " + response.error().text();
    if (response.error().has_function_argument()) {
      text += zestor::Format(" (argument %lld)",
                             static_cast<long long>(response.error().function_argument()));
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    exit_code = 1;
  } else {
    std::printf("%s\n", DescribeMsgPack(response.result().msgpack()).c_str());
  }

  zestor::Result<zestor::host::ExitStatus> ended = session.Shutdown(std::chrono::seconds(10));
  if (!ended.ok()) return Fail(ended.error().Message(), &session);
  if (!ended->exited || ended->code != 0) {
    return Fail("plug-in ended with " + ended->ToString(), &session);
  }
  return exit_code;
}
