// Provider configurations that do not decode against the provider's empty
// schema: ValidateProviderConfig and ConfigureProvider answer with one
// "Unable to Convert Configuration" error diagnostic (and no prepared
// configuration), and the plug-in serves on.
#include <string>
#include <vector>

#include "tests/wire/wire_support.h"

namespace zestor::wire {
namespace {

// Wraps a decoding cause in the fixed text that both RPCs are expected to return. The tests
// compare the whole detail, so each space and line break here counts, and the cause must come last
// with nothing after it. For Neither() the text ends in "Unable to unmarshal DynamicValue:
// DynamicValue had no JSON or msgpack data set".
std::string ConfigDetail(const std::string& cause) {
  return "An unexpected error was encountered when converting the configuration from the "
         "protocol type. This is always an issue in orvane-plugin-framework used to implement the "
         "provider and should be reported to the provider developers.\n\nPlease report this to "
         "the provider developer:\n\nUnable to unmarshal DynamicValue: " +
         cause;
}

TEST_F(WireTest, ProviderConfigurationsThatDoNotDecode) {
  struct Case {
    const char* name;
    ovplugin6::DynamicValue config;
    std::string cause;  // empty: decodes
  };
  // The schema has no attributes, so both an empty map and null decode, while a single entry is
  // already one too many. The map 32 row announces 0xFFFFFFFF entries and sends none: the expected
  // answer is the count mismatch, 0 against 4294967295, and not an end-of-input error.
  const std::vector<Case> cases = {
      {"undecodable bytes", MsgPack("\xC1"),
       "error decoding object length: msgpack: unexpected code=c1 decoding map length"},
      {"neither MessagePack nor JSON", Neither(), "DynamicValue had no JSON or msgpack data set"},
      {"an attribute the schema lacks", MsgPack(mp::MapHeader(1) + mp::Str("a") + mp::Int(1)),
       "error decoding object; expected 0 attributes, got 1"},
      {"an attribute the schema lacks, in JSON", Json("{\"a\":1}"),
       "AttributeName(\"a\"): unsupported attribute \"a\""},
      {"an array", Json("[]"), "invalid JSON, expected '{', got '['"},
      {"map 32 announcing billions", MsgPack(mp::Header32(0xDF, 0xFFFFFFFF)),
       "error decoding object; expected 0 attributes, got 4294967295"},
      {"the empty object", MsgPack(mp::MapHeader(0)), ""},
      {"null", MsgPack(mp::Nil()), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // A ClientContext serves one RPC only, so each block makes its own, and the absolute
      // deadline starts afresh with it.
      grpc::ClientContext context;
      context.set_deadline(std::chrono::system_clock::now() + kTimeout);
      ovplugin6::ValidateProviderConfig_Request request;
      *request.mutable_config() = c.config;
      ovplugin6::ValidateProviderConfig_Response response;
      const grpc::Status status = provider_->ValidateProviderConfig(&context, request, &response);
      // A configuration that does not decode is still a successful RPC: the failure travels in the
      // diagnostics, not in the gRPC status.
      ASSERT_TRUE(status.ok()) << status.error_message();
      if (c.cause.empty()) {
        EXPECT_EQ(response.diagnostics_size(), 0);
      } else {
        // This has to be an ASSERT, because diagnostics(0) below is out of range on an empty list.
        ASSERT_EQ(response.diagnostics_size(), 1);
        EXPECT_EQ(response.diagnostics(0).severity(), ovplugin6::Diagnostic::ERROR);
        EXPECT_EQ(response.diagnostics(0).summary(), "Unable to Convert Configuration");
        EXPECT_EQ(response.diagnostics(0).detail(), ConfigDetail(c.cause));
      }
    }
    {
      // The same configuration goes to ConfigureProvider even when validation has just refused it,
      // so this RPC has to find and report the cause by itself.
      grpc::ClientContext context;
      context.set_deadline(std::chrono::system_clock::now() + kTimeout);
      ovplugin6::ConfigureProvider_Request request;
      request.set_orvane_version("1.9.0");
      *request.mutable_config() = c.config;
      ovplugin6::ConfigureProvider_Response response;
      const grpc::Status status = provider_->ConfigureProvider(&context, request, &response);
      ASSERT_TRUE(status.ok()) << status.error_message();
      if (c.cause.empty()) {
        EXPECT_EQ(response.diagnostics_size(), 0);
      } else {
        ASSERT_EQ(response.diagnostics_size(), 1);
        EXPECT_EQ(response.diagnostics(0).summary(), "Unable to Convert Configuration");
        EXPECT_EQ(response.diagnostics(0).detail(), ConfigDetail(c.cause));
      }
    }
    ExpectStillServing();
  }
  // All cases talk to the same provider_, so the shutdown comes once, after the last of them.
  ShutdownAndCheck();
}

}  // namespace
}  // namespace zestor::wire
