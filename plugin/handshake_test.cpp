/*
 * Exercises the handshake functions against map-backed environments and in-memory output, so no
 * real host or process environment is involved. Table-driven cases cover the cookie check and the
 * version list, comparing both the result and the exact text reported. The negotiation tests use
 * two stub plug-ins that differ in whether they implement GRPCPlugin, which is what decides the
 * protocol once a gRPC server function is configured.
 */
#include "plugin/handshake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zestor::plugin {
namespace {

// Derives from both interfaces, so the dynamic_cast from Plugin to GRPCPlugin succeeds.
// Negotiation looks at the type alone, so the method bodies only have to compile.
class NoopGRPCPlugin final : public Plugin, public GRPCPlugin {
 public:
  zestor::Result<std::any> Server(MuxBroker*) override { return zestor::Error::New("no"); }
  zestor::Result<std::any> Client(MuxBroker*, RPCClient*) override {
    return zestor::Error::New("no");
  }
  zestor::Error GRPCServer(GRPCBroker*, GRPCServerBuilder&) override { return {}; }
  zestor::Result<std::any> GRPCClient(const zestor::Context&, GRPCBroker*,
                                      std::shared_ptr<grpc::Channel>) override {
    return zestor::Error::New("no");
  }
};

// Lacks the GRPCPlugin base, so the same cast yields null and its set is served as "netrpc".
class NetRPCOnlyPlugin final : public Plugin {
 public:
  zestor::Result<std::any> Server(MuxBroker*) override { return zestor::Error::New("no"); }
  zestor::Result<std::any> Client(MuxBroker*, RPCClient*) override {
    return zestor::Error::New("no");
  }
};

TEST(CheckMagicCookieTest, Cases) {
  struct Case {
    const char* name;
    HandshakeConfig config;
    // No value leaves the variable unset, which is a separate case from setting it to an empty
    // string.
    std::optional<std::string> env_value;
    bool ok;
    std::string message;
  };
  const HandshakeConfig good{6, "OV_PLUGIN_MAGIC_COOKIE", "abc123"};
  // In the "empty value" row the variable equals the configured value, both being empty, and the
  // check must still fail: the configuration is tested before the comparison.
  const std::vector<Case> cases = {
      {"matching", good, "abc123", true, ""},
      {"empty key", {6, "", "abc123"}, "abc123", false, kMisconfiguredCookieMessage},
      {"empty value", {6, "OV_PLUGIN_MAGIC_COOKIE", ""}, "", false, kMisconfiguredCookieMessage},
      {"variable missing", good, std::nullopt, false, kNotAPluginMessage},
      {"variable empty", good, "", false, kNotAPluginMessage},
      {"variable different", good, "abc1234", false, kNotAPluginMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zestor::MapEnvironment env;
    if (c.env_value) env.Set("OV_PLUGIN_MAGIC_COOKIE", *c.env_value);
    // A new output for each case, so the contents compared below come from one call only.
    logging::MemoryOutput err;
    EXPECT_EQ(CheckMagicCookie(c.config, env, err), c.ok);
    EXPECT_EQ(err.Contents(), c.message);
  }
}

TEST(CheckMagicCookieTest, MessagesAreExact) {
  // Spelled out in full, because the cases above compare with the constant itself and would follow
  // a change to it.
  EXPECT_EQ(std::string(kNotAPluginMessage),
            "This binary is a plugin. These are not meant to be executed directly.\n"
            "Please execute the program that consumes these plugins, which will\n"
            "load any plugins automatically\n");
}

TEST(HostProtocolVersionsTest, ParsesSortsAndReportsBadEntries) {
  struct Case {
    std::string list;
    std::vector<int> versions;
    std::string stderr_text;
  };
  // Reports run together, as in the " 6,6 " row, because no line end is written after each one.
  // The row with 99999999999 covers a number that parses but does not fit an int.
  const std::vector<Case> cases = {
      {"", {}, ""},
      {"6", {6}, ""},
      {"4,x,5", {5, 4}, "server sent invalid plugin version \"x\""},
      {"5,,+6,-1", {6, 5, -1}, "server sent invalid plugin version \"\""},
      {"99999999999,6", {6}, "server sent invalid plugin version \"99999999999\""},
      {" 6,6 ",
       {},
       "server sent invalid plugin version \" 6\"server sent invalid plugin version \"6 \""},
      {"++6", {}, "server sent invalid plugin version \"++6\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    zestor::MapEnvironment env{{"PLUGIN_PROTOCOL_VERSIONS", c.list}};
    logging::MemoryOutput err;
    EXPECT_EQ(HostProtocolVersions(env, err), c.versions);
    EXPECT_EQ(err.Contents(), c.stderr_text);
  }
}

TEST(NegotiateProtocolTest, OnlyVersionSixIsOfferedWhateverTheHostLists) {
  // With a single set the loop examines only version 6, which is therefore both the highest and
  // the lowest, so even a host list of "9" gives 6.
  for (const char* list : {"", "4,x,5", "6", "7,6,5", "9"}) {
    SCOPED_TRACE(list);
    ServeConfig config;
    config.HandshakeConfig.ProtocolVersion = 6;
    config.Plugins = {{"provider", std::make_shared<NoopGRPCPlugin>()}};
    config.GRPCServer = DefaultGRPCServer;
    zestor::MapEnvironment env{{"PLUGIN_PROTOCOL_VERSIONS", list}};
    logging::MemoryOutput err;
    NegotiatedProtocol chosen = NegotiateProtocol(config, env, err);
    EXPECT_EQ(chosen.version, 6);
    EXPECT_EQ(chosen.protocol, "grpc");
    EXPECT_EQ(chosen.plugins.count("provider"), 1u);
  }
}

TEST(NegotiateProtocolTest, PicksTheHighestSharedVersionElseTheLowest) {
  // Version 4 alone holds a plug-in without gRPC, so the protocol also shows which set was chosen.
  // Each block builds its own config, since NegotiateProtocol takes it by non-const reference.
  auto make = [] {
    ServeConfig config;
    config.GRPCServer = DefaultGRPCServer;
    config.VersionedPlugins = std::map<int, PluginSet>{
        {4, {{"p", std::make_shared<NetRPCOnlyPlugin>()}}},
        {5, {{"p", std::make_shared<NoopGRPCPlugin>()}}},
        {6, {{"p", std::make_shared<NoopGRPCPlugin>()}}},
    };
    return config;
  };
  logging::MemoryOutput err;
  {
    ServeConfig config = make();
    zestor::MapEnvironment env{{"PLUGIN_PROTOCOL_VERSIONS", "5,3"}};
    EXPECT_EQ(NegotiateProtocol(config, env, err).version, 5);
  }
  {
    ServeConfig config = make();
    zestor::MapEnvironment env{{"PLUGIN_PROTOCOL_VERSIONS", "9"}};
    NegotiatedProtocol chosen = NegotiateProtocol(config, env, err);
    // None of 6, 5 and 4 is in the host's list, so the loop runs to its end and the last set
    // examined, 4, stays chosen.
    EXPECT_EQ(chosen.version, 4);
    EXPECT_EQ(chosen.protocol, "netrpc");
  }
  {
    ServeConfig config = make();
    // The set for version 6 does implement GRPCPlugin, so the missing server function alone turns
    // the result into "netrpc".
    config.GRPCServer = nullptr;
    zestor::MapEnvironment env{{"PLUGIN_PROTOCOL_VERSIONS", "6"}};
    EXPECT_EQ(NegotiateProtocol(config, env, err).protocol, "netrpc");
  }
}

TEST(HandshakeLineTest, AllFields) {
  EXPECT_EQ(HandshakeLine(6, "unix", "/tmp/plugin123", "grpc", "", false),
            "1|6|unix|/tmp/plugin123|grpc|\n");
  EXPECT_EQ(HandshakeLine(6, "unix", "/tmp/plugin123", "grpc", "MIIB", false),
            "1|6|unix|/tmp/plugin123|grpc|MIIB\n");
  // The empty certificate keeps its place, hence two bars before the flag.
  EXPECT_EQ(HandshakeLine(6, "unix", "/tmp/plugin123", "grpc", "", true),
            "1|6|unix|/tmp/plugin123|grpc||true\n");
}

TEST(ParseBoolOrFalseTest, HostBooleans) {
  for (const char* yes : {"1", "t", "T", "TRUE", "true", "True"})
    EXPECT_TRUE(ParseBoolOrFalse(yes));
  // "tRUE" shows that the match is on listed spellings, not on any mix of letter case.
  for (const char* no : {"0", "f", "F", "FALSE", "false", "False", "", "yes", "tRUE"}) {
    EXPECT_FALSE(ParseBoolOrFalse(no)) << no;
  }
}

}  // namespace
}  // namespace zestor::plugin
