// The floor: the least a plug-in can do on this stack. It checks the cookie,
// makes the same unix socket and automatic mutual TLS set-up, prints the same
// handshake line and serves the provider service with canned answers: a
// constant MessagePack true for every CallFunction, and for the listing calls
// the serialized responses found in the directory named by
// "ZESTOR_FLOOR_CANNED_DIR" (an empty response when absent). No framework, no
// argument decoding, no logging. The benchmark driver compares the plug-in
// against it.
#include <fcntl.h>
#include <grpcpp/grpcpp.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <random>
#include <sstream>
#include <string>

#include "plugin/grpc_server_builder.h"
#include "plugin/internal/plugin/grpc_controller.grpc.pb.h"
#include "plugin/server_certificate.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"

namespace {

constexpr char kCookieValue[] = "8d2cbd9b5b1a6a4b7f3f0e9d1c2b3a4f5e6d7c8b9a0f1e2d3c4b5a69788796a5";
constexpr int kMaxMessageSize = 268435456;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

template <typename Message>
void LoadCanned(const std::string& dir, const char* name, Message& message) {
  if (dir.empty()) return;
  (void)message.ParseFromString(ReadFile(dir + "/" + name));
}

class FloorProvider final : public ovplugin6::Provider::Service {
 public:
  FloorProvider() {
    const std::string dir = Env("ZESTOR_FLOOR_CANNED_DIR");
    LoadCanned(dir, "GetProviderSchema.bin", schema_);
    LoadCanned(dir, "GetFunctions.bin", functions_);
    LoadCanned(dir, "GetMetadata.bin", metadata_);
  }

  grpc::Status GetMetadata(grpc::ServerContext*, const ovplugin6::GetMetadata_Request*,
                           ovplugin6::GetMetadata_Response* response) override {
    *response = metadata_;
    return grpc::Status::OK;
  }
  grpc::Status GetProviderSchema(grpc::ServerContext*, const ovplugin6::GetProviderSchema_Request*,
                                 ovplugin6::GetProviderSchema_Response* response) override {
    *response = schema_;
    return grpc::Status::OK;
  }
  grpc::Status GetFunctions(grpc::ServerContext*, const ovplugin6::GetFunctions_Request*,
                            ovplugin6::GetFunctions_Response* response) override {
    *response = functions_;
    return grpc::Status::OK;
  }
  grpc::Status CallFunction(grpc::ServerContext*, const ovplugin6::CallFunction_Request*,
                            ovplugin6::CallFunction_Response* response) override {
    response->mutable_result()->set_msgpack("\xc3", 1);
    return grpc::Status::OK;
  }

 private:
  ovplugin6::GetProviderSchema_Response schema_;
  ovplugin6::GetFunctions_Response functions_;
  ovplugin6::GetMetadata_Response metadata_;
};

class FloorController final : public plugin::GRPCController::Service {
 public:
  grpc::Status Shutdown(grpc::ServerContext*, const plugin::Empty*, plugin::Empty*) override {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
    cv_.notify_all();
    return grpc::Status::OK;
  }
  void WaitForShutdown() {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return stop_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool stop_ = false;
};

// "plugin<random>" in the socket directory, reserved the same way the
// plug-in does it: created exclusively, then removed.
std::string SocketPath() {
  std::string dir = Env("PLUGIN_UNIX_SOCKET_DIR");
  if (dir.empty()) dir = Env("TMPDIR");
  if (dir.empty()) dir = "/tmp";
  std::random_device random;
  for (;;) {
    std::string path = dir + "/plugin" + std::to_string(random());
    int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd < 0) continue;
    ::close(fd);
    ::unlink(path.c_str());
    return path;
  }
}

}  // namespace

int main() {
  if (Env("OV_PLUGIN_MAGIC_COOKIE") != kCookieValue) {
    std::fputs("This binary is a plugin. These are not meant to be executed directly.\n", stderr);
    return 1;
  }
  const std::string client_cert = Env("PLUGIN_CLIENT_CERT");
  // The key pair is made while gRPC starts.
  std::future<zestor::Result<zestor::plugin::CertificatePEM>> certificate;
  if (!client_cert.empty()) {
    certificate = std::async(std::launch::async, [] {
      return zestor::plugin::GenerateCert(std::chrono::system_clock::now());
    });
  }
  grpc_init();
  const std::string path = SocketPath();

  std::shared_ptr<grpc::ServerCredentials> credentials = grpc::InsecureServerCredentials();
  std::string server_cert;
  if (!client_cert.empty()) {
    zestor::Result<zestor::plugin::CertificatePEM> pem = certificate.get();
    if (!pem.ok()) return 1;
    zestor::Result<std::string> der =
        zestor::plugin::LoadCertificateDER(pem.value().cert, pem.value().key);
    if (!der.ok()) return 1;
    server_cert = zestor::plugin::Base64NoPadding(der.value());
    grpc::SslServerCredentialsOptions options(
        GRPC_SSL_REQUEST_AND_REQUIRE_CLIENT_CERTIFICATE_AND_VERIFY);
    for (const std::string& ca : zestor::plugin::ParseCertificates(client_cert)) {
      options.pem_root_certs += ca;
    }
    options.pem_key_cert_pairs.push_back({pem.value().key, pem.value().cert});
    credentials = grpc::SslServerCredentials(options);
  }

  FloorProvider provider;
  FloorController controller;
  grpc::ServerBuilder builder;
  builder.SetMaxReceiveMessageSize(kMaxMessageSize);
  builder.SetMaxSendMessageSize(kMaxMessageSize);
  // The plug-in's own setting: served threads wait for the next call.
  builder.SetSyncServerOption(grpc::ServerBuilder::SyncServerOption::MAX_POLLERS,
                              zestor::plugin::GRPCServerBuilder::kMaxWaitingThreads);
  builder.AddListeningPort("unix:" + path, credentials);
  builder.RegisterService(&provider);
  builder.RegisterService(&controller);
  std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
  if (!server) return 1;

  std::printf("1|6|unix|%s|grpc|%s\n", path.c_str(), server_cert.c_str());
  std::fflush(stdout);

  controller.WaitForShutdown();
  server->Shutdown(std::chrono::system_clock::now());
  server->Wait();
  ::unlink(path.c_str());
  grpc_shutdown();
  return 0;
}
