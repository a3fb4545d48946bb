#include "framework/providerserver/serve.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The framework server's test support relies on these being included first.
#include "framework/provider/data_source.h"
#include "framework/provider/ephemeral_resource.h"
#include "framework/provider/resource.h"

#include "framework/internal/fwserver/server_test_support.h"
#include "protocol/ovprotov6/ov6server/grpc_provider_plugin.h"

namespace providerserver {
namespace {

// A provider of the test's own with one function, "probe"; each call makes a
// new one.
std::shared_ptr<provider::Provider> NewProbeProvider() {
  auto made = std::make_shared<fwserver::testing::TestProvider>();
  made->functions = {fwserver::testing::FactoryOf(fwserver::testing::NewSpec("probe"))};
  return made;
}

// Records what reaches the serving library instead of serving.
struct RecordingHooks {
  int serves = 0;
  // Stays empty until plugin_serve runs, so tests assert serves == 1 before they dereference it.
  std::optional<zestor::plugin::ServeConfig> config;
  std::string out;

  ov6server::ServeHooks Hooks() {
    ov6server::ServeHooks hooks;
    // Both hooks capture `this`, so the RecordingHooks object must outlive the Serve call that
    // uses them.
    hooks.plugin_serve = [this](zestor::plugin::ServeConfig served) {
      ++serves;
      config = served;
      if (!served.Test) return;
      const zestor::plugin::ServeTestConfig& test = *served.Test;
      // Plays the plug-in's part in managed debug: the "grpc" put here comes back in the printed
      // OV_REATTACH_PROVIDERS text, and CloseCh is closed after it.
      test.ReattachConfigCh->Put(
          zestor::plugin::ReattachConfig{"grpc", 6, {"unix", "/tmp/p"}, 5, nullptr, true},
          [&] { return test.Context->Done(); });
      test.CloseCh->Close();
    };
    hooks.write_stdout = [this](std::string_view text) { out.append(text); };
    return hooks;
  }
};

TEST(ServeTest, InvalidOptionsServeNothing) {
  RecordingHooks recording;
  int providers_made = 0;
  ProviderFunc counting = [&]() -> std::shared_ptr<provider::Provider> {
    ++providers_made;
    return NewProbeProvider();
  };
  const zestor::Error error =
      Serve(zestor::Context::Background(), counting, {"a/b", false, 0}, recording.Hooks());
  EXPECT_EQ(error.Message(),
            "unable to validate ServeOpts: unable to validate Address: expected "
            "hostname/namespace/type format, got: a/b");
  EXPECT_EQ(recording.serves, 0);
  EXPECT_EQ(providers_made, 0);
}

TEST(ServeTest, ProtocolVersionFiveIsRefused) {
  RecordingHooks recording;
  const zestor::Error error = Serve(zestor::Context::Background(), NewProbeProvider,
                                    {"a/b/c", false, 5}, recording.Hooks());
  EXPECT_EQ(error.Message(), "protocol version 5 is not supported by this provider server");
  EXPECT_EQ(recording.serves, 0);
}

TEST(ServeTest, VersionsZeroAndSixServeTheProviderOverProtocolSix) {
  for (int version : {0, 6}) {
    SCOPED_TRACE(version);
    RecordingHooks recording;
    int providers_made = 0;
    ProviderFunc counting = [&]() -> std::shared_ptr<provider::Provider> {
      ++providers_made;
      return NewProbeProvider();
    };
    EXPECT_FALSE(Serve(zestor::Context::Background(), counting, {"a/b/c", false, version},
                       recording.Hooks()));
    ASSERT_EQ(recording.serves, 1);
    EXPECT_EQ(recording.config->HandshakeConfig.ProtocolVersion, 6u);
    EXPECT_FALSE(recording.config->Test.has_value());
    auto* plugin = dynamic_cast<ov6server::GRPCProviderPlugin*>(
        recording.config->Plugins.at("provider").get());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->Name, "a/b/c");
    EXPECT_TRUE(plugin->Opts.empty());
    // Each protocol server gets a provider of its own.
    EXPECT_EQ(providers_made, 0);
    std::shared_ptr<ovprotov6::ProviderServer> first = plugin->GRPCProvider();
    std::shared_ptr<ovprotov6::ProviderServer> second = plugin->GRPCProvider();
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(providers_made, 2);
    // The downstream answers with the provider's functions.
    zestor::Result<ovprotov6::GetFunctionsResponse> functions =
        first->GetFunctions(zestor::Context::Background(), {});
    ASSERT_TRUE(functions.ok());
    EXPECT_EQ(functions->Functions.count("probe"), 1u);
  }
}

TEST(ServeTest, DebugAsksForManagedDebug) {
  RecordingHooks recording;
  EXPECT_FALSE(Serve(zestor::Context::Background(), NewProbeProvider, {"a/b/c", true, 0},
                     recording.Hooks()));
  ASSERT_EQ(recording.serves, 1);
  EXPECT_TRUE(recording.config->Test.has_value());
  auto* plugin =
      dynamic_cast<ov6server::GRPCProviderPlugin*>(recording.config->Plugins.at("provider").get());
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->Opts.size(), 1u);
  EXPECT_NE(recording.out.find("\tOV_REATTACH_PROVIDERS='{\"a/b/c\":{\"Protocol\":\"grpc\""),
            std::string::npos)
      << recording.out;
}

}  // namespace
}  // namespace providerserver
