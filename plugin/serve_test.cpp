// Serve end to end, in-process: the handshake line, cookie and start-up
// failures, the socket, automatic mutual TLS, interrupts, the standard-stream
// redirection, Shutdown and the test mode.

#include "plugin/serve.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "plugin/health_server.h"
#include "plugin/internal/grpcstd/grpc/health/v1/health.grpc.pb.h"
#include "plugin/internal/plugin/grpc_stdio.grpc.pb.h"
#include "plugin/serve_test_support.h"
#include "plugin/server_certificate.h"

namespace zestor::plugin {
namespace {

using grpc::health::v1::Health;
using grpc::health::v1::HealthCheckRequest;
using grpc::health::v1::HealthCheckResponse;

// Runs Serve in-process against a fake system and checks what a host would see. Tests of normal
// serving start Serve on a second thread, split the handshake line into fields and open a channel
// to the socket path in the fourth field. Tests of start-up failures call Serve on the test's own
// thread and look at the log once it returns. Health checks over the channel show whether the
// server answers and whom it lets in. Checks on what serving leaves behind come after the serving
// thread has been joined, since the socket and handles are put right only by then.
grpc::Status CheckHealth(const std::shared_ptr<grpc::Channel>& channel, const std::string& service,
                         HealthCheckResponse* response) {
  auto stub = Health::NewStub(channel);
  grpc::ClientContext context;
  // The deadline bounds the call, so a server that accepts the connection but does not answer
  // fails the test instead of hanging it.
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
  HealthCheckRequest request;
  request.set_service(service);
  return stub->Check(&context, request, response);
}

// Undoes base64 whose padding was stripped, as in the certificate field of the handshake line. The
// padding is put back and counted, then taken off the decoded length. For example "TWE" becomes
// "TWE=" with pad 1, decodes to 3 bytes and is cut to the 2 bytes "Ma".
std::string Base64Decode(std::string text) {
  size_t pad = 0;
  while (text.size() % 4 != 0) {
    text += '=';
    ++pad;
  }
  // Four characters decode to three bytes, so a buffer as long as the text has room for the
  // result.
  std::string out(text.size(), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  // A negative count means the text is not base64, and the empty result makes the caller's check
  // fail.
  if (n < 0) return "";
  // EVP_DecodeBlock counts the zero bytes that padding stands for, so they must be cut off or the
  // DER would end in stray bytes.
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

// Turns the DER certificate from the handshake line into the PEM form that gRPC takes as a root
// certificate. Bytes that do not parse as a certificate give an empty string.
std::string DerToPem(const std::string& der) {
  // d2i_X509 moves the pointer it is given, so it gets this local one.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  if (cert == nullptr) return "";
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  // The data still belongs to the BIO, so it is copied before BIO_free releases it.
  std::string pem(data, static_cast<size_t>(size));
  BIO_free(bio);
  X509_free(cert);
  return pem;
}

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// Adds to the fixture the steps shared by tests that serve on the second thread. path_ holds the
// socket path taken from the handshake line and stays empty until a line with at least four fields
// has been read.
class ServeTest : public ServeFixture {
 protected:
  // Starts serving and returns the handshake line's fields.
  std::vector<std::string> StartAndHandshake(ServeConfig config) {
    Start(std::move(config));
    std::string line = WaitForHandshake();
    EXPECT_FALSE(line.empty()) << system_.stderr_sink->Contents();
    // The failed expectation above does not stop the function. Returning no fields makes the
    // caller's assertion on the field count end the test.
    if (line.empty()) return {};
    std::vector<std::string> fields = Fields(line);
    if (fields.size() >= 4) path_ = fields[3];
    return fields;
  }
  // Set shutdown_channel_ first: without it Shutdown does nothing and the join would wait for a
  // server that nobody told to stop. After the join, TearDown finds no thread left to stop.
  void StopServing() {
    Shutdown();
    serve_.join();
  }
  std::string path_;
};

TEST_F(ServeTest, PlainTextHandshakeServingAndShutdown) {
  // None of the offered versions is 6, the only one the plug-in has, and "x" is not a number.
  // Serving goes on with version 6 all the same, and the bad entry is only logged.
  system_.env.Set("PLUGIN_PROTOCOL_VERSIONS", "4,x,5");
  std::vector<std::string> fields = StartAndHandshake(Config());
  // The line ends with a bar after "grpc", so splitting it gives an empty sixth field, the place
  // of the certificate when TLS is on.
  ASSERT_EQ(fields.size(), 6u);
  EXPECT_EQ(fields[0], "1");
  EXPECT_EQ(fields[1], "6");
  EXPECT_EQ(fields[2], "unix");
  EXPECT_EQ(std::filesystem::path(path_).parent_path(), dir_);
  EXPECT_TRUE(std::filesystem::path(path_).filename().string().starts_with("plugin"));
  EXPECT_EQ(fields[4], "grpc");
  EXPECT_EQ(fields[5], "");
  EXPECT_TRUE(
      Contains(system_.stderr_sink->Contents(), "server sent invalid plugin version \"x\""));
  EXPECT_TRUE(std::filesystem::exists(path_));

  // Kept in the fixture before the assertions, so that TearDown can still stop the server if one
  // of them ends the test.
  shutdown_channel_ = Channel(path_);
  HealthCheckResponse response;
  ASSERT_TRUE(CheckHealth(shutdown_channel_, "plugin", &response).ok());
  EXPECT_EQ(response.status(), HealthCheckResponse::SERVING);
  // The plug-in stores the broker when it is registered, so a non-null value shows that Serve
  // called its GRPCServer.
  EXPECT_NE(plugin_->broker.load(), nullptr);

  StopServing();
  EXPECT_FALSE(std::filesystem::exists(path_));
  // A normal end returns from Serve and does not go through the system's exit.
  EXPECT_FALSE(system_.exit_status.has_value());
  // The standard handles were redirected while serving and put back after.
  EXPECT_EQ(system_.redirects.load(), 1);
  EXPECT_FALSE(system_.WriteStdout("late"));
  const std::string log = system_.stderr_sink->Contents();
  EXPECT_TRUE(Contains(log, "\"@message\":\"plugin address\"")) << log;
  EXPECT_TRUE(Contains(log, "\"address\":\"" + path_ + "\""));
  EXPECT_TRUE(Contains(log, "\"network\":\"unix\""));
  EXPECT_EQ(system_.stdout_sink->Writes().size(), 1u);  // only the handshake line
}

TEST_F(ServeTest, MultiplexVariableAddsASeventhFieldWhateverItsValue) {
  // "false" is used because reading it as a boolean would turn the field off. The seventh field
  // still says "true", so only the presence of the variable counts.
  system_.env.Set("PLUGIN_MULTIPLEX_GRPC", "false");
  std::vector<std::string> fields = StartAndHandshake(Config());
  ASSERT_EQ(fields.size(), 7u);
  EXPECT_EQ(fields[5], "");
  EXPECT_EQ(fields[6], "true");
  shutdown_channel_ = Channel(path_);
  StopServing();
}

TEST_F(ServeTest, CookieFailuresEndTheProcessWithStatusOne) {
  struct Case {
    const char* name;
    // No value means the variable is left unset, which is a different case from a wrong value.
    std::optional<std::string> env_value;
    std::string config_value;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing", std::nullopt, kTestCookie,
       "This binary is a plugin. These are not meant to be executed directly.\n"
       "Please execute the program that consumes these plugins, which will\n"
       "load any plugins automatically\n"},
      {"different", "wrong", kTestCookie,
       "This binary is a plugin. These are not meant to be executed directly.\n"
       "Please execute the program that consumes these plugins, which will\n"
       "load any plugins automatically\n"},
      {"misconfigured", kTestCookie, "",
       "Misconfigured ServeConfig given to serve this plugin: no magic cookie\n"
       "key or value was set. Please notify the plugin author and report\n"
       "this as a bug.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own system, because the fixture's already has the right cookie set and
    // because exit status and output would carry over from case to case.
    FakeSystem system;
    system.env.Set("PLUGIN_UNIX_SOCKET_DIR", dir_);
    if (c.env_value) system.env.Set("OV_PLUGIN_MAGIC_COOKIE", *c.env_value);
    ServeConfig config = Config();
    // In the last case the environment holds the right cookie and only the configured value is
    // empty, so the message must come from the check of the configuration.
    config.HandshakeConfig.MagicCookieValue = c.config_value;
    // The fake system records the exit status and lets Serve return, so the loop can go on.
    Serve(std::move(config), system);
    EXPECT_EQ(system.exit_status, 1);
    EXPECT_EQ(system.stderr_sink->Contents(), c.message);
    EXPECT_EQ(system.stdout_sink->Contents(), "");
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
  }
}

TEST_F(ServeTest, UnknownSocketGroupPreventsServing) {
  system_.env.Set("PLUGIN_UNIX_SOCKET_GROUP", "zestor-no-such-group");
  Serve(Config(), system_);
  EXPECT_EQ(system_.stdout_sink->Contents(), "");
  // Unlike a wrong cookie or a failed pipe, this failure is logged and Serve returns without
  // asking for an exit.
  EXPECT_FALSE(system_.exit_status.has_value());
  const std::string log = system_.stderr_sink->Contents();
  EXPECT_TRUE(Contains(log, "\"@level\":\"error\"")) << log;
  EXPECT_TRUE(Contains(log, "\"@message\":\"plugin init error\""));
  // The group name is quoted inside a JSON string, so the log holds a backslash before each quote.
  EXPECT_TRUE(Contains(log, "failed to find gid from \\\"zestor-no-such-group\\\""));
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(ServeTest, NumericSocketGroupGivesGroupAndMode0660) {
  // The process's own group is used because giving a file to it needs no special rights.
  system_.env.Set("PLUGIN_UNIX_SOCKET_GROUP", std::to_string(::getgid()));
  ASSERT_EQ(StartAndHandshake(Config()).size(), 6u);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  // The mask keeps the set-id and sticky bits as well as the permissions, so any extra bit fails
  // the check.
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_EQ(st.st_gid, ::getgid());
  shutdown_channel_ = Channel(path_);
  StopServing();
}

TEST_F(ServeTest, PluginRegistrationFailureIsLoggedAsProtocolInit) {
  // The plug-in returns this error from GRPCServer, and Serve wraps it with the plug-in's name,
  // "provider".
  plugin_->error = zestor::Error::New("no room");
  Serve(Config(), system_);
  EXPECT_EQ(system_.stdout_sink->Contents(), "");
  const std::string log = system_.stderr_sink->Contents();
  EXPECT_TRUE(Contains(log, "\"@message\":\"protocol init\"")) << log;
  EXPECT_TRUE(Contains(log, "error registering \\\"provider\\\": no room")) << log;
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(ServeTest, PipeFailureEndsTheProcess) {
  system_.fail_pipes = true;
  Serve(Config(), system_);
  EXPECT_EQ(system_.exit_status, 1);
  // This message is plain text ending in a newline, not a JSON record of the logger.
  EXPECT_TRUE(Contains(system_.stderr_sink->Contents(),
                       "Error preparing plugin: pipe: too many open files\n"));
  EXPECT_EQ(system_.stdout_sink->Contents(), "");
}

TEST_F(ServeTest, TLSProviderFailureIsLogged) {
  ServeConfig config = Config();
  config.TLSProvider = [] {
    return zestor::Result<std::shared_ptr<TLSConfig>>(zestor::Error::New("no keys"));
  };
  Serve(std::move(config), system_);
  EXPECT_EQ(system_.stdout_sink->Contents(), "");
  EXPECT_TRUE(Contains(system_.stderr_sink->Contents(), "\"@message\":\"plugin tls init\""));
  EXPECT_TRUE(Contains(system_.stderr_sink->Contents(), "\"error\":\"no keys\""));
}

TEST_F(ServeTest, InterruptsAreLoggedAndIgnored) {
  ASSERT_EQ(StartAndHandshake(Config()).size(), 6u);
  ASSERT_TRUE(system_.Interrupt());
  ASSERT_TRUE(system_.Interrupt());
  const std::string log = system_.stderr_sink->Contents();
  const std::string message = "\"@message\":\"plugin received interrupt signal, ignoring\"";
  size_t first = log.find(message);
  ASSERT_NE(first, std::string::npos) << log;
  size_t second = log.find(message, first + 1);
  ASSERT_NE(second, std::string::npos);
  // The log is cut at the second message, so each count is looked for only from its own message
  // on: 1 in the first slice, 2 in the rest.
  EXPECT_TRUE(Contains(log.substr(first, second - first), "\"count\":1"));
  EXPECT_TRUE(Contains(log.substr(second), "\"count\":2"));
  EXPECT_TRUE(Contains(log.substr(first), "\"@level\":\"trace\""));
  shutdown_channel_ = Channel(path_);
  HealthCheckResponse response;
  // An answered call after two interrupts shows that they did not stop the server.
  EXPECT_TRUE(CheckHealth(shutdown_channel_, "", &response).ok());
  StopServing();
  EXPECT_FALSE(system_.Interrupt());  // the watch ended with serving
}

// The host process ends while the plug-in serves (the pidfd the interrupt
// task waits on turns readable): the plug-in's calls are cancelled, serving
// ends with the socket removed and one info record, and Serve returns, so
// the process ends with status 0.
TEST_F(ServeTest, HostGoneEndsServingLikeShutdown) {
  ASSERT_EQ(StartAndHandshake(Config()).size(), 6u);
  // Checked right after the handshake, so the watch on the host must already be in place when the
  // line is printed.
  ASSERT_EQ(system_.task_waits.size(), 1u);
  EXPECT_GE(system_.task_waits[0].fd, 0);  // the pidfd, not a poll
  EXPECT_TRUE(system_.broken_pipes_ignored);
  ASSERT_EQ(system_.WakeTaskWait(), true);
  // Shutdown is not called here, so the join returns only if the host's end alone stops serving.
  serve_.join();
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_FALSE(system_.exit_status.has_value());
  EXPECT_EQ(plugin_->cancels.load(), 1);
  const std::string log = system_.stderr_sink->Contents();
  const std::string record =
      "{\"@level\":\"info\",\"@message\":\"plugin host process is gone, shutting down\"";
  ASSERT_TRUE(Contains(log, record)) << log;
  // Searching from the record onward ties the process id to that record, and the closing brace
  // makes it the last field.
  EXPECT_TRUE(Contains(log.substr(log.find(record)), "\"host_pid\":4000}"));
  EXPECT_EQ(system_.process_fd_pids, std::vector<int>{4000});
}

// A host gone before the watch starts gets no handshake line; serving ends
// the same way.
TEST_F(ServeTest, HostGoneBeforeTheHandshakeEndsServingWithoutIt) {
  // An orphaned process is commonly handed to process 1, so this parent id stands for a host that
  // has already ended.
  system_.parent_pid = 1;
  Serve(Config(), system_);
  EXPECT_EQ(system_.stdout_sink->Contents(), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  EXPECT_FALSE(system_.exit_status.has_value());
  EXPECT_EQ(plugin_->cancels.load(), 1);
  EXPECT_TRUE(Contains(system_.stderr_sink->Contents(), "plugin host process is gone"));
}

// A host that calls Shutdown and then exits ended the plug-in itself: no
// calls are cancelled for it and nothing says it is gone.
TEST_F(ServeTest, HostThatShutsDownAndExitsIsNotReportedGone) {
  ASSERT_EQ(StartAndHandshake(Config()).size(), 6u);
  shutdown_channel_ = Channel(path_);
  // Shutdown is called directly instead of through StopServing, so that the host's exit can be
  // played between the shutdown and the join.
  Shutdown();
  (void)system_.WakeTaskWait();  // nothing to wake once serving has ended
  serve_.join();
  EXPECT_EQ(plugin_->cancels.load(), 0);
  EXPECT_FALSE(Contains(system_.stderr_sink->Contents(), "host process is gone"));
}

// Where the kernel gives no pidfd the parent id is polled on the interrupt
// task, and the refusal is logged.
TEST_F(ServeTest, WithoutAPidfdTheParentIsPolled) {
  system_.process_fd_error = "pidfd_open: Function not implemented";
  ASSERT_EQ(StartAndHandshake(Config()).size(), 6u);
  ASSERT_EQ(system_.task_waits.size(), 1u);
  // A descriptor of -1 means there is nothing to wait on, so the task wakes every 250 milliseconds
  // to look at the parent id.
  EXPECT_EQ(system_.task_waits[0].fd, -1);
  EXPECT_EQ(system_.task_waits[0].interval, std::chrono::milliseconds(250));
  // The parent id has not changed yet, so this wake finds the host alive and the watch goes on.
  EXPECT_EQ(system_.WakeTaskWait(), false);
  const std::string log = system_.stderr_sink->Contents();
  EXPECT_TRUE(Contains(log, "\"@message\":\"plugin watching host process by polling\"")) << log;
  EXPECT_TRUE(Contains(log, "\"error\":\"pidfd_open: Function not implemented\""));
  // The id must change before the next wake, which is when it is compared.
  system_.parent_pid = 1;
  EXPECT_EQ(system_.WakeTaskWait(), true);
  serve_.join();
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_EQ(plugin_->cancels.load(), 1);
}

// Makes two client certificates in the same way, so the stranger's is as well formed as the host's
// and differs only in not being the one the server was told about. server_pem_ must be set before
// Credentials is called, as it is the root the client checks the server against.
class MutualTLSTest : public ServeTest {
 protected:
  void SetUp() override {
    ServeTest::SetUp();
    auto client = GenerateCert(std::chrono::system_clock::now());
    auto stranger = GenerateCert(std::chrono::system_clock::now());
    ASSERT_TRUE(client.ok() && stranger.ok());
    client_ = client.value();
    stranger_ = stranger.value();
  }

  std::shared_ptr<grpc::ChannelCredentials> Credentials(const CertificatePEM* identity) {
    grpc::SslCredentialsOptions options;
    options.pem_root_certs = server_pem_;
    // Without an identity the client offers no certificate but still checks the server's.
    if (identity != nullptr) {
      options.pem_private_key = identity->key;
      options.pem_cert_chain = identity->cert;
    }
    return grpc::SslCredentials(options);
  }

  CertificatePEM client_;
  CertificatePEM stranger_;
  std::string server_pem_;
};

TEST_F(MutualTLSTest, AcceptsOnlyTheHostsClientCertificate) {
  // The host hands over its client certificate in this variable, which also turns automatic mutual
  // TLS on.
  system_.env.Set("PLUGIN_CLIENT_CERT", client_.cert);
  std::vector<std::string> fields = StartAndHandshake(Config());
  ASSERT_EQ(fields.size(), 6u);
  ASSERT_FALSE(fields[5].empty());
  EXPECT_EQ(fields[5].find('='), std::string::npos);
  server_pem_ = DerToPem(Base64Decode(fields[5]));
  ASSERT_FALSE(server_pem_.empty());

  HealthCheckResponse response;
  // Shutdown goes through this channel too, so it must carry the accepted certificate or the
  // server could not be stopped.
  shutdown_channel_ = Channel(path_, Credentials(&client_));
  grpc::Status ok = CheckHealth(shutdown_channel_, "plugin", &response);
  EXPECT_TRUE(ok.ok()) << ok.error_message();

  // Refused in the handshake: the channel never becomes ready.
  EXPECT_EQ(CheckHealth(Channel(path_, Credentials(nullptr)), "plugin", &response).error_code(),
            grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(CheckHealth(Channel(path_, Credentials(&stranger_)), "plugin", &response).error_code(),
            grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(CheckHealth(Channel(path_), "plugin", &response).error_code(),  // plain text
            grpc::StatusCode::UNAVAILABLE);

  EXPECT_TRUE(Contains(system_.stderr_sink->Contents(), "configuring server automatic mTLS"));
  // gRPC's own report of the refused handshakes, made on its own thread, is
  // a record of the logger.
  for (int i = 0; i < 500 && !Contains(system_.stderr_sink->Contents(), "grpc library message");
       ++i) {
    // Up to 500 waits of 10 milliseconds give the other thread about 5 seconds to log.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(Contains(system_.stderr_sink->Contents(), "\"@message\":\"grpc library message\""))
      << system_.stderr_sink->Contents();
  EXPECT_FALSE(Contains(system_.stderr_sink->Contents(), "PRIVATE KEY"));
  StopServing();
}

// A client certificate pool that holds nothing usable lets no client in, and
// the pool is never replaced by a mode that does not verify.
TEST_F(MutualTLSTest, EmptyClientPoolLetsNoClientIn) {
  auto server_cert = GenerateCert(std::chrono::system_clock::now());
  ASSERT_TRUE(server_cert.ok());
  server_pem_ = server_cert.value().cert;
  // The first pass, with the client's certificate in the pool, is the control: it shows that the
  // refusal in the second pass comes from the empty pool and not from the rest of the set-up.
  for (bool empty_pool : {false, true}) {
    SCOPED_TRACE(empty_pool);
    TLSConfig tls;
    tls.CertificatePEM = server_cert.value().cert;
    tls.PrivateKeyPEM = server_cert.value().key;
    tls.ClientAuth = ClientAuthType::RequireAndVerifyClientCert;
    if (!empty_pool) tls.ClientCAs = {client_.cert};
    // The server is built directly, without Serve, so that the test can choose the pool itself.
    GRPCServerBuilder builder;
    auto health = std::make_shared<HealthServer>();
    health->SetServingStatus("", HealthCheckResponse::SERVING);
    builder.RegisterService(health);
    builder.SetCredentials(ServerCredentials(tls));
    const std::string path = dir_ + (empty_pool ? "/empty.sock" : "/full.sock");
    std::unique_ptr<grpc::Server> server = builder.BuildAndStart("unix:" + path);
    ASSERT_NE(server, nullptr);
    HealthCheckResponse response;
    // The same client is expected to succeed with the full pool and to fail with the empty one.
    EXPECT_EQ(CheckHealth(Channel(path, Credentials(&client_)), "", &response).ok(), !empty_pool);
    EXPECT_EQ(CheckHealth(Channel(path, Credentials(nullptr)), "", &response).error_code(),
              grpc::StatusCode::UNAVAILABLE);
    // A deadline of now cancels calls still running instead of waiting for them.
    server->Shutdown(std::chrono::system_clock::now());
  }
}

}  // namespace
}  // namespace zestor::plugin
