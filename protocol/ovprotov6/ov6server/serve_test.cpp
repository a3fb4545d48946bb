/*
 * These tests drive Serve through a fake of the serving library's serve operation, so normal mode,
 * managed debugging and its error paths run without a real host. The fake records the
 * configuration it was given and then, in test mode, delivers a reattach configuration, closes the
 * queue or stays silent until its context ends. A second group calls GRPCProviderPlugin directly,
 * and a fixture puts it behind a real gRPC server on a unix socket, where a scripted downstream
 * shows what arrives and how calls end. The interrupt tests send SIGINT to the test process
 * itself.
 */
#include "protocol/ovprotov6/ov6server/serve.h"

#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plugin/reflection_index.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "protocol/ovprotov6/ov6server/grpc_provider_plugin.h"
#include "protocol/ovprotov6/ov6server/reattach_instructions.h"
#include "protocol/ovprotov6/ov6server/testing/fake_provider_server.h"
#include "protocol/ovprotov6/ov6server/testing/temp_dir.h"
#include "protocol/ovprotov6/ov6server/with_managed_debug.h"

namespace ov6server {
namespace {

using zestor::plugin::ReattachConfig;

TEST(WithManagedDebugTest, SetsManagedDebug) {
  ServeConfig config;
  // An Error converts to true when it holds a failure, so EXPECT_FALSE on a returned Error means
  // success throughout these tests.
  EXPECT_FALSE(WithManagedDebug()->ApplyServeOpt(config));
  EXPECT_TRUE(config.managedDebug);
}

TEST(WithManagedDebugTest, RefusesAConfigurationWithAReattachQueue) {
  ServeConfig config;
  // The queue stays empty: its mere presence in the configuration is what makes the option refuse.
  config.debugCh = std::make_shared<zestor::plugin::Handoff<ReattachConfig>>(
      std::make_shared<zestor::plugin::WaitHub>());
  const zestor::Error error = WithManagedDebug()->ApplyServeOpt(config);
  EXPECT_EQ(error.Message(), "cannot set both WithDebug and WithManagedDebug");
  // A refused option must leave the flag as it was.
  EXPECT_FALSE(config.managedDebug);

  // A debug context alone is no reattach queue.
  ServeConfig with_context;
  with_context.debugCtx = zestor::Context::Background();
  EXPECT_FALSE(WithManagedDebug()->ApplyServeOpt(with_context));
  EXPECT_TRUE(with_context.managedDebug);
}

TEST(ReattachInstructionsTest, FourLinesWithTheJSONInOrder) {
  // The order here is protocol, version, process id, test flag, address. The library's
  // ReattachConfig used further down puts the address before the process id, so initializers
  // cannot be copied between the two.
  reattachConfig config{"grpc", 6, 4242, true, {"unix", "/tmp/plugin123"}};
  zestor::Result<std::string> json = ReattachString("registry.orvane.io/mirabon/zestor", config);
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(*json,
            "{\"registry.orvane.io/mirabon/zestor\":{\"Protocol\":\"grpc\",\"ProtocolVersion\":6,"
            "\"Pid\":4242,\"Test\":true,\"Addr\":{\"Network\":\"unix\",\"String\":\"/tmp/"
            "plugin123\"}}}");
  EXPECT_EQ(ReattachInstructions(*json),
            "Provider started. To attach Orvane CLI, set the OV_REATTACH_PROVIDERS environment "
            "variable with the following:\n"
            "\n"
            "\tOV_REATTACH_PROVIDERS='" +
                *json +
                "'\n"
                "\n");
}

TEST(ReattachInstructionsTest, QuotesAndSpecialCharactersStayPasteable) {
  // The name and the path carry single quotes, and the path also has <, &, >, a double quote and a
  // newline, so one value exercises both layers of escaping.
  reattachConfig config{"grpc", 6, 1, true, {"unix", "/tmp/it's/<a&b>\"\n"}};
  zestor::Result<std::string> json = ReattachString("a'b/c/d", config);
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(
      *json,
      "{\"a'b/c/d\":{\"Protocol\":\"grpc\",\"ProtocolVersion\":6,\"Pid\":1,\"Test\":true,"
      "\"Addr\":{\"Network\":\"unix\",\"String\":\"/tmp/it's/\\u003ca\\u0026b\\u003e\\\"\\n\"}}}");
  const std::string text = ReattachInstructions(*json);
  // The JSON step has already turned the newline and the HTML characters into backslash escapes,
  // so the shell step changes only the two single quotes and the assignment stays on one line.
  const std::string shell_line =
      "\tOV_REATTACH_PROVIDERS='{\"a'\"'\"'b/c/d\":{\"Protocol\":\"grpc\",\"ProtocolVersion\":6,"
      "\"Pid\":1,\"Test\":true,\"Addr\":{\"Network\":\"unix\",\"String\":\"/tmp/it'\"'\"'s/"
      "\\u003ca\\u0026b\\u003e\\\"\\n\"}}}'\n";
  // The surrounding newlines check that an empty line comes before the assignment and another one
  // follows it.
  EXPECT_NE(text.find("\n\n" + shell_line + "\n"), std::string::npos) << text;
}

// A fake of the serving library's serve operation.
struct FakePluginServe {
  // Guards `calls` and `config` while the serve operation records them. The tests read both
  // without the lock, after Serve has returned.
  std::mutex mu;
  int calls = 0;
  std::optional<zestor::plugin::ServeConfig> config;
  // What the fake does in test mode: send this configuration, or close the
  // queue when `close_queue`, or nothing.
  std::optional<ReattachConfig> send;
  bool close_queue = false;
  // Raise an interrupt once the configuration was taken.
  bool interrupt_after_send = false;

  // The hooks keep pointers to this fake and to `stdout_text`, so both must outlive the Serve call
  // that uses them.
  ServeHooks Hooks(std::string* stdout_text) {
    ServeHooks hooks;
    hooks.plugin_serve = [this](zestor::plugin::ServeConfig served) {
      {
        std::lock_guard<std::mutex> lock(mu);
        ++calls;
        config = served;
      }
      // Without test settings this is a normal serve, and returning at once stands for a serve
      // that has ended.
      if (!served.Test) return;
      const zestor::plugin::ServeTestConfig& test = *served.Test;
      // The predicate lets Put give up once the context is done, so the fake does not hang on a
      // queue that nobody reads. The interrupt is raised only if Put reports success, which puts
      // it after the hand-over.
      if (send && test.ReattachConfigCh->Put(*send, [&] { return test.Context->Done(); }) &&
          interrupt_after_send) {
        kill(getpid(), SIGINT);
      }
      if (close_queue) test.ReattachConfigCh->Close();
      // Holds the serve open until the context ends, then signals the end through CloseCh. Closing
      // it earlier would announce the end of a serve that is still running.
      test.Context->Wait();
      test.CloseCh->Close();
    };
    hooks.write_stdout = [stdout_text](std::string_view text) { stdout_text->append(text); };
    return hooks;
  }
};

// Replaces the two-second default wait, so that the timeout test finishes quickly.
std::shared_ptr<const ServeOpt> WithReattachTimeout(std::chrono::milliseconds timeout) {
  return MakeServeOpt([timeout](ServeConfig& config) {
    config.managedDebugReattachConfigTimeout = timeout;
    return zestor::Error();
  });
}

ProviderServerFactory FakeFactory() {
  return [] { return std::make_shared<testing::FakeProviderServer>(); };
}

// The failing option comes second, after managed debugging was accepted, which shows that an
// option already applied does not start a serve by itself.
TEST(ServeTest, AFailingOptionIsReturnedUnchangedAndNothingIsServed) {
  const zestor::Error failure = zestor::Error::New("option failed");
  FakePluginServe fake;
  std::string out;
  const zestor::Error error = Serve(
      "a/b/c", FakeFactory(),
      {WithManagedDebug(), MakeServeOpt([&](ServeConfig&) { return failure; })}, fake.Hooks(&out));
  EXPECT_TRUE(error.Is(failure));
  EXPECT_EQ(error.Message(), "option failed");
  EXPECT_EQ(fake.calls, 0);
  EXPECT_EQ(out, "");
}

TEST(ServeTest, NormalModeDescribesTheProviderPluginToTheLibrary) {
  FakePluginServe fake;
  std::string out;
  EXPECT_FALSE(Serve("a/b/c", FakeFactory(), {}, fake.Hooks(&out)));
  ASSERT_EQ(fake.calls, 1);
  const zestor::plugin::ServeConfig& config = *fake.config;
  EXPECT_EQ(config.HandshakeConfig.ProtocolVersion, 6u);
  EXPECT_EQ(config.HandshakeConfig.MagicCookieKey, "OV_PLUGIN_MAGIC_COOKIE");
  const std::string& cookie = config.HandshakeConfig.MagicCookieValue;
  // Checks only the form of the cookie, 64 lowercase hexadecimal digits, without repeating its
  // value here.
  EXPECT_EQ(cookie.size(), 64u);
  EXPECT_EQ(cookie.find_first_not_of("0123456789abcdef"), std::string::npos);
  ASSERT_EQ(config.Plugins.size(), 1u);
  ASSERT_EQ(config.Plugins.count("provider"), 1u);
  // The plug-in set holds plug-ins by their base type; the cast proves the concrete class and
  // gives access to its Name.
  auto* plugin = dynamic_cast<GRPCProviderPlugin*>(config.Plugins.at("provider").get());
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->Name, "a/b/c");
  EXPECT_TRUE(config.GRPCServer);
  EXPECT_FALSE(config.Test.has_value());
  EXPECT_EQ(config.Logger, nullptr);
  EXPECT_EQ(out, "");
}

TEST(ServeTest, ManagedDebugPrintsTheInstructionsAndEndsOnInterrupt) {
  FakePluginServe fake;
  // The process id, 77, is deliberately not this process's own: the printed text must carry the
  // number delivered through the queue.
  fake.send = ReattachConfig{"grpc", 6, {"unix", "/tmp/plugin9"}, 77, nullptr, true};
  fake.interrupt_after_send = true;
  std::string out;
  const zestor::Error error = Serve("x/y/z", FakeFactory(), {WithManagedDebug()}, fake.Hooks(&out));
  EXPECT_FALSE(error) << error.Message();
  ASSERT_EQ(fake.calls, 1);
  ASSERT_TRUE(fake.config->Test.has_value());
  EXPECT_FALSE(fake.config->Test->SyncStdio);
  EXPECT_TRUE(fake.config->Test->CloseCh->Closed());
  EXPECT_EQ(out,
            "Provider started. To attach Orvane CLI, set the OV_REATTACH_PROVIDERS environment "
            "variable with the following:\n\n"
            "\tOV_REATTACH_PROVIDERS='{\"x/y/z\":{\"Protocol\":\"grpc\",\"ProtocolVersion\":6,"
            "\"Pid\":77,\"Test\":true,\"Addr\":{\"Network\":\"unix\",\"String\":\"/tmp/"
            "plugin9\"}}}'\n\n");
}

TEST(ServeTest, ManagedDebugTimesOutWithoutAReattachConfiguration) {
  // With neither `send` nor `close_queue` set, the fake leaves the queue silent and just waits for
  // its context to end.
  FakePluginServe fake;
  std::string out;
  const auto start = std::chrono::steady_clock::now();
  const zestor::Error error = Serve(
      "x/y/z", FakeFactory(),
      {WithManagedDebug(), WithReattachTimeout(std::chrono::milliseconds(100))}, fake.Hooks(&out));
  EXPECT_EQ(error.Message(), "timeout waiting on reattach configuration");
  // Only a lower bound is checked, since an upper one would depend on how busy the machine is.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  // The serve task saw the context end and was waited for.
  EXPECT_TRUE(fake.config->Test->CloseCh->Closed());
  EXPECT_EQ(out, "");
}

TEST(ServeTest, ManagedDebugReportsAQueueClosedWithoutConfiguration) {
  FakePluginServe fake;
  // Closing the queue must be told apart from silence: it has its own error text instead of the
  // timeout's.
  fake.close_queue = true;
  std::string out;
  const zestor::Error error = Serve("x/y/z", FakeFactory(), {WithManagedDebug()}, fake.Hooks(&out));
  EXPECT_EQ(error.Message(), "nil reattach configuration received");
  EXPECT_EQ(out, "");
}

TEST(ServeTest, InterruptsHaveTheirEarlierHandlingAfterManagedDebug) {
  // Static, because a lambda used as a signal handler must be captureless to convert to a plain
  // function pointer, and so it can reach only objects of static storage.
  static std::atomic<int> interrupts{0};
  struct sigaction counting {};
  counting.sa_handler = [](int) { interrupts.fetch_add(1); };
  sigemptyset(&counting.sa_mask);
  struct sigaction previous {};
  // Installed before Serve, so this is the handling that has to be back in place afterwards.
  // `previous` keeps the test process's own handling for the last line.
  ASSERT_EQ(sigaction(SIGINT, &counting, &previous), 0);

  FakePluginServe fake;
  fake.send = ReattachConfig{"grpc", 6, {"unix", "/s"}, 1, nullptr, true};
  fake.interrupt_after_send = true;
  std::string out;
  EXPECT_FALSE(Serve("x/y/z", FakeFactory(), {WithManagedDebug()}, fake.Hooks(&out)));
  EXPECT_EQ(interrupts.load(), 0);  // the watch took it
  // The second interrupt comes after Serve has returned, so the counting handler should receive
  // it.
  kill(getpid(), SIGINT);
  // The signal is sent to the process and may be handled on another thread, so the count can lag
  // behind kill. The loop allows about 100 times 5 ms, half a second, before the check below
  // decides.
  for (int i = 0; i < 100 && interrupts.load() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(interrupts.load(), 1);
  // Signal handling belongs to the whole process; leaving the counter installed would affect the
  // tests that run later.
  sigaction(SIGINT, &previous, nullptr);
}

TEST(GRPCProviderPluginTest, OffersOnlyTheGRPCServer) {
  GRPCProviderPlugin plugin(FakeFactory(), {}, "a/b/c");
  const std::string want = "orvane-plugin-go only implements gRPC servers";
  // Null arguments will do here, because these methods ignore their parameters and return the
  // fixed error.
  EXPECT_EQ(plugin.Server(nullptr).error().Message(), want);
  EXPECT_EQ(plugin.Client(nullptr, nullptr).error().Message(), want);
  EXPECT_EQ(plugin.GRPCClient(zestor::Context::Background(), nullptr, nullptr).error().Message(),
            want);
}

// The serving library's reflection describes only the descriptor sets handed
// to the server builder: the provider's service must come with its own.
TEST(GRPCProviderPluginTest, HandsTheProtocolsDescriptorsToReflection) {
  GRPCProviderPlugin plugin(FakeFactory(), {}, "a/b/c");
  std::unique_ptr<zestor::plugin::GRPCServerBuilder> builder = NewGRPCServer({});
  ASSERT_FALSE(plugin.GRPCServer(nullptr, *builder));

  // The index is built from what GRPCServer added to the builder, so a plug-in that did not add
  // its descriptors would fail the lookup below.
  zestor::plugin::ReflectionIndex index(builder->descriptor_sets());
  std::optional<std::vector<std::string>> files = index.FileContainingSymbol("ovplugin6.Provider");
  ASSERT_TRUE(files.has_value());
  std::vector<std::string> names;
  for (const std::string& bytes : *files) {
    google::protobuf::FileDescriptorProto file;
    ASSERT_TRUE(file.ParseFromString(bytes));
    names.push_back(file.name());
  }
  // The comparison is ordered: the file defining the service comes first, then the file it
  // imports.
  EXPECT_EQ(names,
            (std::vector<std::string>{"ovplugin6.proto", "google/protobuf/timestamp.proto"}));
}

// The protocol server registered by the plug-in on a server made by the
// factory, reached over a unix socket.
class RegisteredProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    downstream_ = std::make_shared<testing::FakeProviderServer>();
    // The factory hands out the fixture's own downstream, so a test can set its handlers after the
    // server is already running.
    plugin_ =
        std::make_unique<GRPCProviderPlugin>([this] { return downstream_; }, ServeOpts{}, "a/b/c");
    builder_ = NewGRPCServer({});
    ASSERT_FALSE(plugin_->GRPCServer(nullptr, *builder_));
    const std::string address = "unix:" + dir_.path() + "/s";
    server_ = builder_->BuildAndStart(address);
    ASSERT_NE(server_, nullptr);
    // The limits apply at each end separately. A client left at gRPC's default 4 MiB receive limit
    // would reject the 8 MiB response even though the server may send it.
    grpc::ChannelArguments args;
    args.SetMaxReceiveMessageSize(kMaxMessageSize);
    args.SetMaxSendMessageSize(kMaxMessageSize);
    stub_ = ovplugin6::Provider::NewStub(
        grpc::CreateCustomChannel(address, grpc::InsecureChannelCredentials(), args));
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when SetUp stopped at a fatal assertion, hence the null check.
    // The deadline of now cancels calls still pending instead of waiting for them.
    if (server_) server_->Shutdown(std::chrono::system_clock::now());
  }

  // Members are destroyed in reverse order, so the stub and the server go before the plug-in and
  // the downstream they rely on, and the directory holding the socket goes last.
  testing::TempDir dir_;
  std::shared_ptr<testing::FakeProviderServer> downstream_;
  std::unique_ptr<GRPCProviderPlugin> plugin_;
  std::unique_ptr<zestor::plugin::GRPCServerBuilder> builder_;
  std::unique_ptr<grpc::Server> server_;
  std::unique_ptr<ovplugin6::Provider::Stub> stub_;
};

TEST_F(RegisteredProviderTest, MessagesAboveTheDefaultLimitPassBothWays) {
  // 8 MiB each way: twice gRPC's default receive limit.
  const std::string big(8 << 20, 'x');
  size_t received_size = 0;
  // The handler runs on a server thread and writes to a local by reference; the blocking call
  // below returns only after the handler has finished, so reading the size then is in order.
  downstream_->on_CallFunction = [&](const zestor::Context&,
                                     const ovprotov6::CallFunctionRequest& request) {
    // The argument itself and its MsgPack bytes are both optional, so each is tested before it is
    // used. If something is absent, the size stays 0 and the comparison below fails.
    if (!request.Arguments.empty() && request.Arguments[0] && request.Arguments[0]->MsgPack) {
      received_size = request.Arguments[0]->MsgPack->size();
    }
    ovprotov6::CallFunctionResponse response;
    // The first member is the MsgPack form, the second the JSON form, which is left absent.
    response.Result = ovprotov6::DynamicValue{big, std::nullopt};
    return zestor::Result<ovprotov6::CallFunctionResponse>(response);
  };
  ovplugin6::CallFunction_Request request;
  request.set_name("f");
  request.add_arguments()->set_msgpack(big);
  ovplugin6::CallFunction_Response response;
  grpc::ClientContext context;
  const grpc::Status status = stub_->CallFunction(&context, request, &response);
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(received_size, big.size());
  EXPECT_EQ(response.result().msgpack().size(), big.size());
}

// Asked by the serving library (the host is gone), the plug-in cancels the
// call in flight as StopProvider does: the downstream's stop, then the call's
// context ends.
TEST_F(RegisteredProviderTest, CancellingCallsEndsTheCallInFlightAsStopProviderDoes) {
  // Tells the test that the call has reached the downstream. Cancelling before that could find no
  // call in flight and prove nothing.
  std::promise<void> entered;
  downstream_->on_CallFunction = [&](const zestor::Context& ctx,
                                     const ovprotov6::CallFunctionRequest&) {
    entered.set_value();
    // Returns early once the context ends. The 20-second bound turns a missing cancellation into
    // the "never cancelled" error instead of a hang.
    ctx.WaitFor(std::chrono::seconds(20));
    return zestor::Result<ovprotov6::CallFunctionResponse>(
        ctx.Err() ? ctx.Err() : zestor::Error::New("never cancelled"));
  };
  // Atomic, because the stop handler may run on a different thread from the one that checks it.
  std::atomic<bool> downstream_stopped{false};
  downstream_->on_StopProvider = [&](const zestor::Context&,
                                     const ovprotov6::StopProviderRequest&) {
    downstream_stopped = true;
    return zestor::Result<ovprotov6::StopProviderResponse>(ovprotov6::StopProviderResponse{});
  };
  // The stub call blocks, so it needs its own thread. The future from std::async also waits in its
  // destructor, and being declared after `entered` and `downstream_stopped` it is destroyed before
  // them, so the handlers never outlive those locals even if an assertion ends the test early.
  std::future<grpc::Status> in_flight = std::async(std::launch::async, [&] {
    grpc::ClientContext context;
    ovplugin6::CallFunction_Response response;
    return stub_->CallFunction(&context, ovplugin6::CallFunction_Request(), &response);
  });
  ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);

  // Goes through the interface that the serving library uses, not the concrete class.
  zestor::plugin::CallCanceller* canceller = plugin_.get();
  canceller->CancelCallsInFlight();
  ASSERT_EQ(in_flight.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const grpc::Status status = in_flight.get();
  EXPECT_EQ(status.error_code(), grpc::StatusCode::CANCELLED);
  // This text comes from the context's own error, so it rules out the handler's fallback error as
  // the reason the call ended.
  EXPECT_EQ(status.error_message(), "context canceled");
  EXPECT_TRUE(downstream_stopped);
}

}  // namespace
}  // namespace ov6server
