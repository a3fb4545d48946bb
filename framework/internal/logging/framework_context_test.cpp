/*
 * Checks the framework subsystem from the outside, by logging into memory and reading the JSON
 * records back. The parameterized fixture builds a protocol context, adds the framework subsystem
 * in one of two ways, and expects the same records from both. A separate test then drives one
 * FrameworkLoggers object through several requests and two roots, to show that sharing does not
 * mix up fields, levels or outputs. Level variables have to be set before a request context is
 * made, since they take effect at that point.
 */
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

// Every case runs with the subsystem made anew (InitContext) and made once
// for the server (FrameworkLoggers).
class FrameworkContextTest : public ::testing::TestWithParam<bool> {
 protected:
  // Makes a new request context on each call, protocol part first, because the framework subsystem
  // takes its root fields from there.
  zestor::Context Request() {
    zestor::Context ctx = request_loggers_.Init(
        zestor::Context(),
        {.address = "registry.orvane.io/acme/zestor", .rpc = "GetFunctions", .version = "6.7"});
    // True takes the path through the shared loggers, false the one that makes the subsystem anew.
    return GetParam() ? loggers_.Init(ctx) : InitContext(ctx, env_);
  }
  std::vector<JsonRecord> Records() {
    auto records = ovsdklog::testing::ParseRecords(output_->Contents());
    // A parse failure fails the test but does not stop it; the caller then sees an empty list, so
    // tests assert the size before they index.
    EXPECT_TRUE(records.has_value()) << output_->Contents();
    return records.value_or(std::vector<JsonRecord>{});
  }
  // Declared before the loggers, which are constructed with a reference to it. Members are built
  // in declaration order and destroyed in reverse, so it outlives them.
  zestor::MapEnvironment env_;
  FrameworkLoggers loggers_{env_};
  // Has to stay above request_loggers_, whose initializer copies this pointer into its options.
  std::shared_ptr<logging::MemoryOutput> output_ = std::make_shared<logging::MemoryOutput>();
  // The protocol server's request loggers, made in each request's context.
  const protocol_logging::RequestLoggers request_loggers_{
      {ovsdklog::WithOutput(output_)},
      {ovsdklog::WithOutput(output_)},
      {},
      env_,
      protocol_logging::RequestLoggers::Making::kPerRequest};
};

// Bool() yields false and true, so each TEST_P case runs twice.
INSTANTIATE_TEST_SUITE_P(MadeAnewAndMadeOnce, FrameworkContextTest, ::testing::Bool());

TEST_P(FrameworkContextTest, RecordsCarryTheRequestFields) {
  zestor::Context ctx = Request();
  // The logging call must stay on the very next line, since the record's caller is compared with
  // this number.
  int line = __LINE__ + 1;
  FrameworkTrace(ctx, "Calling provider defined Function Definition",
                 {kKeyFunctionName, "between"});
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  const JsonRecord& r = records[0];
  // Comparing the whole key set makes an unexpected extra field fail as well as a missing one. The
  // version "6.7" given in Request() is not among the expected fields.
  std::set<std::string> keys;
  for (const auto& [key, value] : r) keys.insert(key);
  EXPECT_EQ(keys,
            (std::set<std::string>{"@caller", "@level", "@message", "@module", "@timestamp",
                                   "ov_function_name", "ov_provider_addr", "ov_req_id", "ov_rpc"}));
  EXPECT_EQ(r.at("@module"), "sdk.framework");
  EXPECT_EQ(r.at("@level"), "trace");
  EXPECT_EQ(r.at("ov_rpc"), "GetFunctions");
  EXPECT_EQ(r.at("ov_function_name"), "between");
  // Only the end is compared because the directory part of the path depends on the build.
  EXPECT_TRUE(r.at("@caller").ends_with("framework_context_test.cpp:" + std::to_string(line)));
}

TEST_P(FrameworkContextTest, LevelFromItsVariable) {
  // Set before Request(), which is when the level is read.
  env_.Set("OV_LOG_SDK_FRAMEWORK", "error");
  zestor::Context ctx = Request();
  FrameworkTrace(ctx, "t");
  FrameworkDebug(ctx, "d");
  FrameworkWarn(ctx, "w");
  FrameworkError(ctx, "e");
  // Shows that the framework's variable leaves the protocol subsystem's level alone.
  protocol_logging::ProtocolTrace(ctx, "proto still at trace");
  std::vector<JsonRecord> records = Records();
  // Of the four framework records only the one at error passes; the protocol record is the second.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].at("@message"), "e");
  EXPECT_EQ(records[1].at("@module"), "sdk.proto");
}

// "OV_LOG_SDK_FRAMEWORK" unset, empty or not a level name: the framework
// subsystem keeps the SDK root logger's level.
TEST_P(FrameworkContextTest, WithoutALevelOfItsOwnTheFrameworkFollowsTheRoot) {
  struct Case {
    std::string name;
    std::map<std::string, std::string> variables;
    std::vector<std::string> expected;
  };
  // Each case logs one trace and one warn record, so the expected list shows the effective level:
  // both mean trace, "w" alone means warn, none means off. With the root at "warn" and the
  // framework at "TRACE" both appear, so the root's level does not filter the subsystem, and upper
  // case is accepted.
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
    // Assigns into the existing object, because the loggers refer to env_ itself; this clears the
    // variables of the previous case without remaking them.
    env_ = zestor::MapEnvironment();
    for (const auto& [name, value] : c.variables) env_.Set(name, value);
    // Without this the records of earlier cases would be counted again.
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

TEST_P(FrameworkContextTest, AttributePathOnTheDerivedContextOnly) {
  zestor::Context ctx = Request();
  // `ctx` is used again below to show that it did not gain the path.
  zestor::Context with_path = FrameworkWithAttributePath(ctx, "config.name");
  FrameworkDebug(with_path, "with");
  FrameworkDebug(ctx, "without");
  // Logged through the context that has the path, yet expected without it, since the field belongs
  // to the framework subsystem alone.
  protocol_logging::ProtocolTrace(with_path, "proto");
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].at("ov_attribute_path"), "config.name");
  EXPECT_EQ(records[1].count("ov_attribute_path"), 0u);
  EXPECT_EQ(records[2].count("ov_attribute_path"), 0u);
}

// The subsystem made once is shared by the requests of one SDK root: each
// request's records still carry that request's fields, a level read
// differently applies to the next request, and a request under another
// root (here with another output) never writes through the first root.
TEST(FrameworkLoggersTest, SharedAcrossRequestsYetFollowsEachRequestAndRoot) {
  zestor::MapEnvironment env;
  auto first_output = std::make_shared<logging::MemoryOutput>();
  auto second_output = std::make_shared<logging::MemoryOutput>();
  const protocol_logging::RequestLoggers first_root({ovsdklog::WithOutput(first_output)}, {},
                                                    {"OV_LOG_SDK", "OV_LOG_SDK_PROTO"}, env);
  const protocol_logging::RequestLoggers second_root({ovsdklog::WithOutput(second_output)}, {},
                                                     {"OV_LOG_SDK", "OV_LOG_SDK_PROTO"}, env);
  // One object serves both roots, which is what puts the sharing to the test.
  const FrameworkLoggers loggers(env);
  // Every call derives a fresh request context from the given root, so no two records here come
  // from the same request.
  auto request = [&](const protocol_logging::RequestLoggers& root, std::string_view rpc) {
    return loggers.Init(
        root.Init(zestor::Context(),
                  {.address = "registry.orvane.io/acme/zestor", .rpc = rpc, .version = "6.7"}));
  };

  FrameworkTrace(request(first_root, "GetFunctions"), "one");
  FrameworkTrace(request(first_root, "CallFunction"), "two");
  // Changed between requests without remaking the loggers: the next trace record must vanish while
  // the warn record passes.
  env.Set("OV_LOG_SDK_FRAMEWORK", "warn");
  FrameworkTrace(request(first_root, "CallFunction"), "dropped");
  FrameworkWarn(request(first_root, "CallFunction"), "three");
  // Back to trace, or "four" would be dropped by its level and say nothing about which output it
  // reached.
  env.Set("OV_LOG_SDK_FRAMEWORK", "trace");
  FrameworkTrace(request(second_root, "GetMetadata"), "four");

  auto first = ovsdklog::testing::ParseRecords(first_output->Contents());
  auto second = ovsdklog::testing::ParseRecords(second_output->Contents());
  // Both results are dereferenced from here on, so the test has to stop if either failed to parse.
  ASSERT_TRUE(first.has_value() && second.has_value());
  // Three are left because "dropped" was filtered out; "four" arriving here would make it four and
  // mean that the second root wrote through the first.
  ASSERT_EQ(first->size(), 3u) << first_output->Contents();
  ASSERT_EQ(second->size(), 1u) << second_output->Contents();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"one", "GetFunctions"}, {"two", "CallFunction"}, {"three", "CallFunction"}};
  // A set, so that a repeated id lowers the size: three records with three ids prove that the
  // shared subsystem did not keep the first request's fields.
  std::set<std::string> request_ids;
  for (size_t i = 0; i < expected.size(); ++i) {
    const JsonRecord& r = (*first)[i];
    EXPECT_EQ(r.at("@message"), expected[i].first);
    EXPECT_EQ(r.at("ov_rpc"), expected[i].second);
    EXPECT_EQ(r.at("@module"), "sdk.framework");
    EXPECT_EQ(r.count("ov_proto_version"), 0u);
    request_ids.insert(r.at("ov_req_id"));
  }
  EXPECT_EQ(request_ids.size(), 3u);
  EXPECT_EQ((*second)[0].at("@message"), "four");
  EXPECT_EQ((*second)[0].at("ov_rpc"), "GetMetadata");
}

}  // namespace
}  // namespace framework_logging
