// A host that a fault test kills in the middle of its work, so that its
// connection to the plug-in ends the way a crashed host's does: with calls
// in flight (some with 8 MiB arguments still being sent), a StreamStdio
// stream open and a broker stream that has carried messages.
//
// It connects to the plug-in named by the handshake line in
// ZESTOR_DROP_HANDSHAKE, presenting the certificate and key in
// ZESTOR_DROP_CERT_PEM and ZESTOR_DROP_KEY_PEM when set; prints "ready" on
// standard output once 50 calls were answered, and runs until killed.
// Exit status 1 when it cannot connect.
#include <google/protobuf/empty.pb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plugin/internal/plugin/grpc_broker.grpc.pb.h"
#include "plugin/internal/plugin/grpc_stdio.grpc.pb.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "tools/host/channel.h"
#include "tools/host/handshake.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

ovplugin6::CallFunction_Request NotEmptyCall(size_t size) {
  ovplugin6::CallFunction_Request request;
  request.set_name("not_empty");
  // str 32 header, then the text.
  std::string arg = "\xdb";
  for (int shift = 24; shift >= 0; shift -= 8) arg.push_back(static_cast<char>(size >> shift));
  arg.append(size, 'x');
  request.add_arguments()->set_msgpack(arg);
  return request;
}

}  // namespace

int main() {
  zestor::Result<zestor::host::Handshake> handshake =
      zestor::host::ParseHandshake(Env("ZESTOR_DROP_HANDSHAKE"));
  if (!handshake.ok()) {
    std::cerr << handshake.error().Message() << "\n";
    return 1;
  }
  std::optional<zestor::host::ClientCertificate> client;
  if (!Env("ZESTOR_DROP_CERT_PEM").empty()) {
    client =
        zestor::host::ClientCertificate{Env("ZESTOR_DROP_CERT_PEM"), Env("ZESTOR_DROP_KEY_PEM")};
  }
  zestor::Result<std::shared_ptr<grpc::Channel>> channel =
      zestor::host::ConnectAndWait(*handshake, client, std::chrono::seconds(10));
  if (!channel.ok()) {
    std::cerr << channel.error().Message() << "\n";
    return 1;
  }

  // A standard-stream reader that is never told to stop.
  std::thread([channel = *channel] {
    auto stdio = ::plugin::GRPCStdio::NewStub(channel);
    grpc::ClientContext context;
    auto reader = stdio->StreamStdio(&context, google::protobuf::Empty());
    ::plugin::StdioData data;
    while (reader->Read(&data)) {
    }
  }).detach();

  // A broker stream with server-side and client-side messages on it.
  std::thread([channel = *channel] {
    auto broker = ::plugin::GRPCBroker::NewStub(channel);
    grpc::ClientContext context;
    auto stream = broker->StartStream(&context);
    for (uint32_t id = 1;; ++id) {
      ::plugin::ConnInfo info;
      info.set_service_id(id);
      info.set_network("unix");
      info.set_address("/nonexistent/broker-" + std::to_string(id));
      if (id % 2 == 0) info.mutable_knock()->set_knock(true);
      if (!stream->Write(info)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }).detach();

  std::atomic<int> answered{0};
  std::atomic<bool> ready{false};
  const ovplugin6::CallFunction_Request big = NotEmptyCall(8 << 20);
  ovplugin6::CallFunction_Request small;
  small.set_name("between");
  for (const char* arg : {"\x01", "\x0a", "\x05"}) small.add_arguments()->set_msgpack(arg);
  std::vector<std::thread> callers;
  for (int i = 0; i < 16; ++i) {
    callers.emplace_back([&, i, channel = *channel] {
      auto provider = ovplugin6::Provider::NewStub(channel);
      for (long n = 0;; ++n) {
        grpc::ClientContext context;
        ovplugin6::CallFunction_Response response;
        (void)provider->CallFunction(&context, (i + n) % 4 == 0 ? big : small, &response);
        if (++answered >= 50 && !ready.exchange(true)) {
          std::cout << "ready" << std::endl;
        }
      }
    });
  }
  for (std::thread& t : callers) t.join();
  return 0;
}
