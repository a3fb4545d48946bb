/*
 * Exercises the provider logging functions end to end: the fixture builds a provider root logger
 * that writes to memory, and the tests parse that output back into JSON records. They cover fields
 * and caller location, contexts that have no provider logger, and omission and masking rules added
 * through the context. Each test gets a fresh fixture and so an empty output.
 */
#include "logging/ovlog/provider_log.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logging/ovsdklog/root_logger.h"
#include "logging/ovsdklog/testing/json_records.h"

namespace ovlog {
namespace {

using ovsdklog::testing::JsonRecord;

class ProviderLogTest : public ::testing::Test {
 protected:
  zestor::Context Provider(Options extra = {}) {
    Options options = {WithOutput(output_), WithLogName("zestor")};
    // The extra options go last, so they override the output and name given above.
    options.insert(options.end(), extra.begin(), extra.end());
    return ovsdklog::NewRootProviderLogger(zestor::Context(), options);
  }
  std::vector<JsonRecord> Records() {
    auto records = ovsdklog::testing::ParseRecords(output_->Contents());
    EXPECT_TRUE(records.has_value()) << output_->Contents();
    return records.value_or(std::vector<JsonRecord>{});
  }
  std::shared_ptr<logging::MemoryOutput> output_ = std::make_shared<logging::MemoryOutput>();
};

TEST_F(ProviderLogTest, WarnAndErrorCarryTheFields) {
  // The returned context has to be kept, since the one passed in does not gain the field.
  zestor::Context ctx = SetField(Provider(), "ov_req_id", "r-1");
  ctx = SetField(ctx, "count", 2);
  // Must stay directly above the Warn call, whose line it predicts.
  int line = __LINE__ + 1;
  Warn(ctx, "careful", {"extra", "x"});
  Error(ctx, "broken");
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].at("@level"), "warn");
  EXPECT_EQ(records[0].at("@module"), "zestor");
  EXPECT_EQ(records[0].at("ov_req_id"), "r-1");
  EXPECT_EQ(records[0].at("count"), "2");
  EXPECT_EQ(records[0].at("extra"), "x");
  EXPECT_TRUE(records[0].at("@caller").ends_with("provider_log_test.cpp:" + std::to_string(line)));
  EXPECT_EQ(records[1].at("@level"), "error");
  // Fields passed to one call belong to that record alone, unlike those set on the context.
  EXPECT_EQ(records[1].count("extra"), 0u);
}

TEST_F(ProviderLogTest, NothingWithoutAProviderLogger) {
  // The SDK logger shares this output, so a record wrongly sent to it would show up here.
  zestor::Context sdk_only =
      ovsdklog::NewRootSDKLogger(zestor::Context(), {ovsdklog::WithOutput(output_)});
  Warn(sdk_only, "w");
  Error(zestor::Context(), "e");
  EXPECT_TRUE(output_->Contents().empty());
}

TEST_F(ProviderLogTest, MaskingRulesSetThroughTheContext) {
  zestor::Context ctx = SetField(Provider(), "api_key", "k-123");
  // The rule is added after the field was set and still masks it, because rules are applied when a
  // record is written.
  ctx = UpdateLoggerOpts(ctx, [](LoggerOpts& opts) {
    opts.MaskFieldValuesWithFieldKeys.push_back("api_key");
    opts.OmitLogWithMessageStrings.push_back("noisy");
  });
  Warn(ctx, "noisy record");
  Warn(ctx, "kept record");
  std::vector<JsonRecord> records = Records();
  // "noisy record" contains the omitted string "noisy", which leaves one record.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("@message"), "kept record");
  EXPECT_EQ(records[0].at("api_key"), "***");
}

}  // namespace
}  // namespace ovlog
