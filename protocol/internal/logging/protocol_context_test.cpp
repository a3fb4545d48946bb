/*
 * Checks what the request loggers write. A case builds a request context, logs through the SDK
 * root, "proto" or provider functions, and reads the records back as JSON from one in-memory
 * output. The fixture keeps a RequestLoggers object per provider name, so later requests of a case
 * reuse the loggers of the first, and the suite runs under both Making values. Levels come from a
 * MapEnvironment that is filled before a request is asked for. Cases that loop clear the output at
 * the start of a round, because records otherwise pile up.
 */
#include "protocol/internal/logging/protocol_context.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logging/output.h"
#include "logging/ovlog/provider_log.h"
#include "logging/ovsdklog/root_logger.h"
#include "logging/ovsdklog/testing/json_records.h"
#include "protocol/internal/logging/keys.h"
#include "protocol/internal/logging/provider_logger_name.h"

namespace protocol_logging {
namespace {

using ovsdklog::testing::JsonRecord;

// Counts up from 0, so the first 16-byte read gives 00 to 0f and the resulting request id can be
// written out in a test.
class FixedRandom final : public RandomSource {
 public:
  zestor::Error Read(std::span<uint8_t> out) override {
    for (uint8_t& b : out) b = next_++;
    return zestor::Error();
  }

 private:
  // Carries on from one read to the next and wraps to 0 after 255, so a second 16-byte read from
  // the same object starts at 10 hexadecimal.
  uint8_t next_ = 0;
};

// Fails on the first read and leaves the span untouched; its text must turn up at the end of the
// request id field.
class FailingRandom final : public RandomSource {
 public:
  zestor::Error Read(std::span<uint8_t>) override { return zestor::Error::New("no entropy"); }
};

// The field names without their values. Comparing the whole set catches a field that should not be
// there as well as one that is absent.
std::set<std::string> Keys(const JsonRecord& record) {
  std::set<std::string> keys;
  for (const auto& [key, value] : record) keys.insert(key);
  return keys;
}

// The fields of a CallFunction request.
const RequestFields kCallFields = {
    .address = "registry.orvane.io/acme/zestor", .rpc = "CallFunction", .version = "6.7"};

// Runs every case with the request loggers made once and made per request.
class ProtocolContextTest : public ::testing::TestWithParam<RequestLoggers::Making> {
 protected:
  // A request context built the way the protocol server builds it; the
  // loggers are kept across the requests of a case, one per provider name.
  zestor::Context Request(std::string_view provider_name = "zestor",
                          RandomSource* random = &SecureRandom(),
                          const zestor::Context& parent = zestor::Context(),
                          const RequestFields& fields = kCallFields) {
    // Indexing the map adds a null pointer for a name not seen before, so the null check below
    // means "first request under this name". The reference lets the assignment fill the slot in
    // place.
    std::unique_ptr<RequestLoggers>& loggers = loggers_[std::string(provider_name)];
    if (!loggers) {
      // SDK and provider loggers share one output, which is why the tests can check the order of
      // records across loggers.
      ovsdklog::Options sdk = {ovsdklog::WithOutput(output_)};
      ovsdklog::Options provider = {
          ovsdklog::WithOutput(output_), ovsdklog::WithLogName(std::string(provider_name)),
          ovsdklog::WithLevelFromEnv("OV_LOG_PROVIDER", {std::string(provider_name)}, env_)};
      // The three names cover the root, "proto" and provider level variables. With kOnce the
      // loggers are made again only when a listed variable reads differently, so leaving one out
      // would let a changed level go unnoticed in the tables below, which change env_ between
      // requests.
      loggers = std::make_unique<RequestLoggers>(
          sdk, provider,
          std::vector<std::string>{
              "OV_LOG_SDK", "OV_LOG_SDK_PROTO",
              ovsdklog::LevelEnvironmentVariable("OV_LOG_PROVIDER", {std::string(provider_name)})},
          env_, GetParam());
    }
    return loggers->Init(parent, fields, random);
  }

  // Reads everything written since the last Clear. Output that does not parse is reported with its
  // raw text and gives an empty vector, so the caller's own checks still run.
  std::vector<JsonRecord> Records() {
    auto records = ovsdklog::testing::ParseRecords(output_->Contents());
    EXPECT_TRUE(records.has_value()) << output_->Contents();
    return records.value_or(std::vector<JsonRecord>{});
  }

  std::vector<std::string> Messages() {
    std::vector<std::string> messages;
    for (const JsonRecord& record : Records()) messages.push_back(record.at("@message"));
    return messages;
  }

  // The kept loggers hold a reference to this object. It is declared before loggers_ and so
  // destroyed after them, and cases assign to it instead of replacing it, which keeps that
  // reference valid.
  zestor::MapEnvironment env_;
  std::shared_ptr<logging::MemoryOutput> output_ = std::make_shared<logging::MemoryOutput>();
  // Keyed by provider name because the name is fixed in the provider options when the loggers are
  // made.
  std::map<std::string, std::unique_ptr<RequestLoggers>> loggers_;
};

TEST_P(ProtocolContextTest, WithoutVariablesProtoRecordsAreTraceWithTheRequestFields) {
  zestor::Context ctx = Request();
  // Must stay directly above the ProtocolTrace call: adding 1 to this line's number gives the line
  // that "@caller" has to report.
  int line = __LINE__ + 1;
  ProtocolTrace(ctx, "Received request");

  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  const JsonRecord& r = records[0];
  EXPECT_EQ(Keys(r),
            (std::set<std::string>{"@caller", "@level", "@message", "@module", "@timestamp",
                                   "ov_proto_version", "ov_provider_addr", "ov_req_id", "ov_rpc"}));
  EXPECT_EQ(r.at("@level"), "trace");
  EXPECT_EQ(r.at("@module"), "sdk.proto");
  EXPECT_EQ(r.at("@message"), "Received request");
  EXPECT_EQ(r.at("ov_rpc"), "CallFunction");
  EXPECT_EQ(r.at("ov_provider_addr"), "registry.orvane.io/acme/zestor");
  EXPECT_EQ(r.at("ov_proto_version"), "6.7");
  // 32 hexadecimal digits for 16 bytes, plus 4 hyphens.
  EXPECT_EQ(r.at("ov_req_id").size(), 36u);
  // The caller is the code that asked for the record.
  std::string caller_suffix = "protocol_context_test.cpp:" + std::to_string(line);
  EXPECT_TRUE(r.at("@caller").ends_with(caller_suffix)) << r.at("@caller");
}

// The version is set on the "proto" subsystem alone, while the address, the RPC name and the
// request id are on the root and provider loggers too.
TEST_P(ProtocolContextTest, ProtocolVersionIsOnProtoRecordsOnly) {
  zestor::Context ctx = Request();
  ovsdklog::Trace(ctx, "sdk root record");
  ovlog::Warn(ctx, "provider record");
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].at("@module"), "sdk");
  EXPECT_EQ(records[1].at("@module"), "zestor");
  EXPECT_EQ(records[1].at("@level"), "warn");
  for (const JsonRecord& r : records) {
    EXPECT_EQ(r.count("ov_proto_version"), 0u);
    EXPECT_EQ(r.at("ov_rpc"), "CallFunction");
    EXPECT_EQ(r.at("ov_provider_addr"), "registry.orvane.io/acme/zestor");
    // The id is made once per request and shared by its loggers, so the provider record must carry
    // the same one as the SDK record.
    EXPECT_EQ(r.at("ov_req_id"), records[0].at("ov_req_id"));
  }
}

struct LevelCase {
  std::string name;
  // The complete environment of the row: variables of earlier rows are dropped before these are
  // set.
  std::map<std::string, std::string> variables;
  std::vector<std::string> expected;  // messages written, in order
};

// A row sends the same five records and lists those that get through. With OV_LOG_SDK at "ERROR"
// and the "proto" variable unset, "proto" takes the root's level: both trace records are dropped,
// "Error from downstream" passes, and the two provider records are unaffected.
TEST_P(ProtocolContextTest, EnvironmentLevelsFollowTheTable) {
  const std::vector<LevelCase> cases = {
      {"nothing set",
       {},
       {"root trace", "Received request", "Error from downstream", "provider warn",
        "provider error"}},
      {"proto warn",
       {{"OV_LOG_SDK_PROTO", "warn"}},
       {"root trace", "Error from downstream", "provider warn", "provider error"}},
      {"sdk off", {{"OV_LOG_SDK", "off"}}, {"provider warn", "provider error"}},
      {"sdk off, proto own level",
       {{"OV_LOG_SDK", "off"}, {"OV_LOG_SDK_PROTO", "trace"}},
       {"Received request", "Error from downstream", "provider warn", "provider error"}},
      {"sdk error, proto unset follows the root",
       {{"OV_LOG_SDK", "ERROR"}},
       {"Error from downstream", "provider warn", "provider error"}},
      {"provider error",
       {{"OV_LOG_PROVIDER_ZESTOR", "error"}},
       {"root trace", "Received request", "Error from downstream", "provider error"}},
      {"case and blanks",
       {{"OV_LOG_SDK_PROTO", "  Warn \t"}},
       {"root trace", "Error from downstream", "provider warn", "provider error"}},
      {"not a level name",
       {{"OV_LOG_SDK", "verbose"}, {"OV_LOG_SDK_PROTO", ""}},
       {"root trace", "Received request", "Error from downstream", "provider warn",
        "provider error"}},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning an empty environment changes the object in place, so the loggers kept from the
    // previous row read the new values on the next request. With kOnce this also tests that a
    // changed level makes the loggers again.
    env_ = zestor::MapEnvironment();
    for (const auto& [name, value] : c.variables) env_.Set(name, value);
    output_->Clear();
    zestor::Context ctx = Request();
    ovsdklog::Trace(ctx, "root trace");
    ProtocolTrace(ctx, "Received request");
    ProtocolError(ctx, "Error from downstream", {"error", zestor::Error::New("boom")});
    ovlog::Warn(ctx, "provider warn");
    ovlog::Error(ctx, "provider error");
    EXPECT_EQ(Messages(), c.expected);
  }
}

// The provider's level variable unset, empty or not a level name: trace.
TEST_P(ProtocolContextTest, ProviderLevelVariableFollowsTheTable) {
  // The provider logger listens to its own variable only: with OV_LOG_SDK at "off" both records
  // still come out. Blanks and letter case around a level name do not matter, so " WARN " drops
  // the trace record.
  const std::vector<LevelCase> cases = {
      {"unset", {}, {"provider trace", "provider warn"}},
      {"empty", {{"OV_LOG_PROVIDER_ZESTOR", ""}}, {"provider trace", "provider warn"}},
      {"not a level name",
       {{"OV_LOG_PROVIDER_ZESTOR", "chatty"}},
       {"provider trace", "provider warn"}},
      {"the SDK's level does not apply",
       {{"OV_LOG_SDK", "off"}},
       {"provider trace", "provider warn"}},
      {"warn, any case", {{"OV_LOG_PROVIDER_ZESTOR", " WARN "}}, {"provider warn"}},
      {"off", {{"OV_LOG_PROVIDER_ZESTOR", "off"}}, {}},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    env_ = zestor::MapEnvironment();
    for (const auto& [name, value] : c.variables) env_.Set(name, value);
    output_->Clear();
    zestor::Context ctx = Request();
    ovlog::Trace(ctx, "provider trace");
    ovlog::Warn(ctx, "provider warn");
    EXPECT_EQ(Messages(), c.expected);
  }
}

TEST_P(ProtocolContextTest, ErrorFieldIsWrittenAsItsMessage) {
  zestor::Context ctx = Request();
  // The error object is passed as a field value; the record must hold the plain text of its
  // message.
  ProtocolError(ctx, "Error from downstream", {"error", zestor::Error::New("boom")});
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("error"), "boom");
  EXPECT_EQ(records[0].at("@level"), "error");
}

// Follows a hyphenated address through both steps: "big-cloud" becomes the logger name
// "big_cloud", and that name in upper case ends the variable OV_LOG_PROVIDER_BIG_CLOUD.
TEST_P(ProtocolContextTest, HyphenatedProviderNameReadsItsUpperCaseVariable) {
  // Discards process log lines. A parse failure would still show, as an empty name in the
  // assertion below.
  logging::ProcessLogger quiet([](std::string_view) {});
  std::string name = ProviderLoggerName("registry.orvane.io/acme/big-cloud", quiet);
  ASSERT_EQ(name, "big_cloud");
  // Set before Request, which reads the level.
  env_.Set("OV_LOG_PROVIDER_BIG_CLOUD", "error");
  zestor::Context ctx = Request(name);
  ovlog::Warn(ctx, "dropped");
  ovlog::Error(ctx, "kept");
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("@message"), "kept");
  EXPECT_EQ(records[0].at("@module"), "big_cloud");
}

TEST_P(ProtocolContextTest, EmptyProviderNameKeepsTheDefaultName) {
  ovsdklog::Options sdk = {ovsdklog::WithOutput(output_)};
  ovsdklog::Options provider = {ovsdklog::WithOutput(output_)};
  // Goes through InitContext directly and passes no log name, so the provider logger's default
  // name appears as the module.
  zestor::Context ctx = InitContext(zestor::Context(), sdk, provider, env_);
  ovlog::Warn(ctx, "w");
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0].at("@module"), "provider");
}

TEST_P(ProtocolContextTest, RequestIdsDifferPerRequest) {
  zestor::Context first = Request();
  // Uses the loggers kept from the first request. With kOnce this shows that the id belongs to the
  // request and is not fixed when the loggers are made.
  zestor::Context second = Request();
  ProtocolTrace(first, "a");
  ProtocolTrace(second, "b");
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NE(records[0].at("ov_req_id"), records[1].at("ov_req_id"));
  for (const JsonRecord& r : records) {
    const std::string& id = r.at("ov_req_id");
    ASSERT_EQ(id.size(), 36u);
    // The hyphens of the 8-4-4-4-12 layout: after 8 digits at index 8, then after 4 more digits at
    // 13, 18 and 23.
    EXPECT_EQ(id[8], '-');
    EXPECT_EQ(id[13], '-');
    EXPECT_EQ(id[18], '-');
    EXPECT_EQ(id[23], '-');
  }
}

// Failing to make an id does not fail the request: the reason becomes the field's text, on "proto"
// and provider records alike. A null source is a valid argument and has its own text.
TEST_P(ProtocolContextTest, RequestIdFailuresBecomeTheFieldText) {
  FixedRandom fixed;
  FailingRandom failing;
  struct Case {
    RandomSource* source;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {&fixed, "00010203-0405-0607-0809-0a0b0c0d0e0f"},
      {&failing, "unable to assign request ID: failed to read random bytes: no entropy"},
      {nullptr, "unable to assign request ID: provided reader is nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    output_->Clear();
    zestor::Context ctx = Request("zestor", c.source);
    ProtocolTrace(ctx, "r");
    ovlog::Warn(ctx, "p");
    std::vector<JsonRecord> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].at("ov_req_id"), c.expected);
    EXPECT_EQ(records[1].at("ov_req_id"), c.expected);
  }
}

TEST_P(ProtocolContextTest, TypeFieldsAreSetOnAllLoggers) {
  for (std::string_view key : {kKeyResourceType, kKeyDataSourceType, kKeyEphemeralResourceType}) {
    SCOPED_TRACE(key);
    output_->Clear();
    // A copy, since kCallFields is shared by the other cases and must stay without a type.
    RequestFields fields = kCallFields;
    fields.type_key = key;
    fields.type_name = "zestor_thing";
    zestor::Context ctx = Request("zestor", &SecureRandom(), zestor::Context(), fields);
    ovsdklog::Trace(ctx, "root");
    ProtocolTrace(ctx, "proto");
    ovlog::Error(ctx, "provider");
    std::vector<JsonRecord> records = Records();
    ASSERT_EQ(records.size(), 3u);
    for (const JsonRecord& r : records) EXPECT_EQ(r.at(std::string(key)), "zestor_thing");
  }
  // A request without a type carries none of them.
  output_->Clear();
  // Reuses the loggers that served the typed requests above, so a type field left on them instead
  // of in the request's context would show up here.
  ProtocolTrace(Request(), "no type");
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  for (std::string_view key : {kKeyResourceType, kKeyDataSourceType, kKeyEphemeralResourceType}) {
    EXPECT_EQ(records[0].count(std::string(key)), 0u) << key;
  }
}

TEST_P(ProtocolContextTest, CallFieldsWinOverContextFields) {
  zestor::Context ctx = Request();
  // Fields given in the call beat the context's under the same key, and among duplicates in the
  // call the last wins: "extra" is 3, then 4, and reads back as the text "4".
  ProtocolTrace(ctx, "m", {"ov_rpc", "Override", "extra", 3, "extra", 4});
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("ov_rpc"), "Override");
  EXPECT_EQ(records[0].at("extra"), "4");
}

// Fields the parent context already set on the SDK root stay on its
// records; a request field under the same key replaces the parent's.
TEST_P(ProtocolContextTest, ParentRootFieldsStayAndRequestFieldsReplaceThem) {
  zestor::Context parent = ovsdklog::SetField(zestor::Context(), "parent_field", "kept");
  parent = ovsdklog::SetField(parent, "ov_rpc", "from the parent");
  // With kOnce the first round makes the loggers and the second reuses them; the parent's fields
  // have to survive both ways.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    output_->Clear();
    zestor::Context ctx = Request("zestor", &SecureRandom(), parent);
    ovsdklog::Trace(ctx, "root");
    std::vector<JsonRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at("parent_field"), "kept");
    EXPECT_EQ(records[0].at("ov_rpc"), "CallFunction");
    EXPECT_EQ(records[0].at("ov_provider_addr"), "registry.orvane.io/acme/zestor");
    EXPECT_EQ(records[0].count("ov_req_id"), 1u);
  }
}

TEST_P(ProtocolContextTest, LocationsCanBeSwitchedOff) {
  ovsdklog::Options sdk = {ovsdklog::WithOutput(output_), ovsdklog::WithoutLocation()};
  // The same options serve both loggers, so one record from each is enough to show that "@caller"
  // is gone.
  zestor::Context ctx = InitContext(zestor::Context(), sdk, sdk, env_);
  ProtocolTrace(ctx, "no caller");
  ovlog::Warn(ctx, "no caller either");
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  for (const JsonRecord& r : records) EXPECT_EQ(r.count("@caller"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Making, ProtocolContextTest,
                         ::testing::Values(RequestLoggers::Making::kOnce,
                                           RequestLoggers::Making::kPerRequest),
                         [](const ::testing::TestParamInfo<RequestLoggers::Making>& info) {
                           // These become part of the test names, where gtest takes only letters,
                           // digits and underscores and needs them to differ. A third Making value
                           // would need its own name here.
                           return info.param == RequestLoggers::Making::kOnce ? "MadeOnce"
                                                                              : "PerRequest";
                         });

}  // namespace
}  // namespace protocol_logging
