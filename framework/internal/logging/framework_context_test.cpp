#include "framework/internal/logging/framework_context.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logging/ovsdklog/testing/json_records.h"
#include "protocol/internal/logging/protocol_context.h"

namespace framework_logging {
namespace {

using ovsdklog::testing::JsonRecord;

class FrameworkContextTest : public ::testing::Test {
 protected:
  zestor::Context Request() {
    ovsdklog::Options sdk = {ovsdklog::WithOutput(output_)};
    zestor::Context ctx = protocol_logging::InitContext(zestor::Context(), sdk, sdk, env_);
    ctx = protocol_logging::RequestIdContext(ctx);
    ctx = protocol_logging::ProviderAddressContext(ctx, "registry.orvane.io/acme/zestor");
    ctx = protocol_logging::ProtocolVersionContext(ctx, "6.7");
    ctx = protocol_logging::RpcContext(ctx, "GetFunctions");
    return InitContext(ctx, env_);
  }
  std::vector<JsonRecord> Records() {
    auto records = ovsdklog::testing::ParseRecords(output_->Contents());
    EXPECT_TRUE(records.has_value()) << output_->Contents();
    return records.value_or(std::vector<JsonRecord>{});
  }
  zestor::MapEnvironment env_;
  std::shared_ptr<logging::MemoryOutput> output_ = std::make_shared<logging::MemoryOutput>();
};

TEST_F(FrameworkContextTest, RecordsCarryTheRequestFields) {
  zestor::Context ctx = Request();
  int line = __LINE__ + 1;
  FrameworkTrace(ctx, "Calling provider defined Function Definition",
                 {kKeyFunctionName, "between"});
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  const JsonRecord& r = records[0];
  std::set<std::string> keys;
  for (const auto& [key, value] : r) keys.insert(key);
  EXPECT_EQ(keys,
            (std::set<std::string>{"@caller", "@level", "@message", "@module", "@timestamp",
                                   "ov_function_name", "ov_provider_addr", "ov_req_id", "ov_rpc"}));
  EXPECT_EQ(r.at("@module"), "sdk.framework");
  EXPECT_EQ(r.at("@level"), "trace");
  EXPECT_EQ(r.at("ov_rpc"), "GetFunctions");
  EXPECT_EQ(r.at("ov_function_name"), "between");
  EXPECT_TRUE(r.at("@caller").ends_with("framework_context_test.cpp:" + std::to_string(line)));
}

TEST_F(FrameworkContextTest, LevelFromItsVariable) {
  env_.Set("OV_LOG_SDK_FRAMEWORK", "error");
  zestor::Context ctx = Request();
  FrameworkTrace(ctx, "t");
  FrameworkDebug(ctx, "d");
  FrameworkWarn(ctx, "w");
  FrameworkError(ctx, "e");
  protocol_logging::ProtocolTrace(ctx, "proto still at trace");
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].at("@message"), "e");
  EXPECT_EQ(records[1].at("@module"), "sdk.proto");
}

// "OV_LOG_SDK_FRAMEWORK" unset, empty or not a level name: the framework
// subsystem keeps the SDK root logger's level.
TEST_F(FrameworkContextTest, WithoutALevelOfItsOwnTheFrameworkFollowsTheRoot) {
  struct Case {
    std::string name;
    std::map<std::string, std::string> variables;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"both unset", {}, {"t", "w"}},
      {"unset", {{"OV_LOG_SDK", "warn"}}, {"w"}},
      {"empty", {{"OV_LOG_SDK", "warn"}, {"OV_LOG_SDK_FRAMEWORK", ""}}, {"w"}},
      {"not a level name", {{"OV_LOG_SDK", "warn"}, {"OV_LOG_SDK_FRAMEWORK", "loud"}}, {"w"}},
      {"own level below the root's",
       {{"OV_LOG_SDK", "warn"}, {"OV_LOG_SDK_FRAMEWORK", "TRACE"}},
       {"t", "w"}},
      {"root off", {{"OV_LOG_SDK", "off"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_ = zestor::MapEnvironment();
    for (const auto& [name, value] : c.variables) env_.Set(name, value);
    output_->Clear();
    zestor::Context ctx = Request();
    FrameworkTrace(ctx, "t");
    FrameworkWarn(ctx, "w");
    std::vector<std::string> messages;
    for (const JsonRecord& r : Records()) {
      EXPECT_EQ(r.at("@module"), "sdk.framework");
      messages.push_back(r.at("@message"));
    }
    EXPECT_EQ(messages, c.expected);
  }
}

TEST_F(FrameworkContextTest, AttributePathOnTheDerivedContextOnly) {
  zestor::Context ctx = Request();
  zestor::Context with_path = FrameworkWithAttributePath(ctx, "config.name");
  FrameworkDebug(with_path, "with");
  FrameworkDebug(ctx, "without");
  protocol_logging::ProtocolTrace(with_path, "proto");
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].at("ov_attribute_path"), "config.name");
  EXPECT_EQ(records[1].count("ov_attribute_path"), 0u);
  EXPECT_EQ(records[2].count("ov_attribute_path"), 0u);
}

}  // namespace
}  // namespace framework_logging
