/*
 * Drives the write path with a JSON logger on a memory buffer and reads the result back as
 * key-to-text maps. Tests fill a LoggerOpts, pass it through Write(), and compare what Records()
 * parses from the buffer. The reader rejects a record with a repeated key, so each successful
 * parse also confirms that the merge left no duplicates. The buffer keeps growing within a test,
 * and a test that counts records per case has to clear it first.
 */
#include "logging/ovsdklog/write_record.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logging/logger.h"
#include "logging/ovsdklog/testing/json_records.h"

namespace ovsdklog {
namespace {

using testing::JsonRecord;

// For patterns known to be valid: value() is called without a check of the result.
Regex Re(std::string_view pattern) { return CompileRegex(pattern).value(); }

class WriteRecordTest : public ::testing::Test {
 protected:
  // The span passed on points into the caller's braced list, which lives until the end of the
  // calling statement; that is long enough, as the record is written before Write() returns.
  void Write(const LoggerOpts& opts, std::string_view message, logging::Args fields = {},
             logging::Level level = logging::Level::Info) {
    WriteRecord(*logger_, &opts, level, message, {fields.begin(), fields.size()},
                std::source_location::current());
  }
  std::vector<JsonRecord> Records() {
    auto records = testing::ParseRecords(output_->Contents());
    EXPECT_TRUE(records.has_value()) << output_->Contents();
    // A failed parse has already been reported above; the empty list keeps the helper from reading
    // an absent value and lets the test go on.
    return records.value_or(std::vector<JsonRecord>{});
  }

  std::shared_ptr<logging::MemoryOutput> output_ = std::make_shared<logging::MemoryOutput>();
  // Trace lets records of the usual levels through, so a missing record in the other tests points
  // to the omission rules and not to the level.
  std::shared_ptr<logging::Logger> logger_ = logging::NewLogger(
      {.Level = logging::Level::Trace, .Output = output_, .JSONFormat = true, .DisableTime = true});
};

TEST_F(WriteRecordTest, ConfiguredFieldsAreMergedWithCallFields) {
  LoggerOpts opts;
  opts.Fields["a"] = logging::Value("from opts");
  opts.Fields["b"] = logging::Value(true);
  // "b" is in both places with different values, so the result shows which side wins, while "a"
  // and "c" show that unshared fields from each side survive.
  Write(opts, "m", {"b", false, "c", 7});
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("a"), "from opts");
  // The reader keeps booleans and numbers as their literal text, hence strings here.
  EXPECT_EQ(records[0].at("b"), "false");
  EXPECT_EQ(records[0].at("c"), "7");
}

TEST_F(WriteRecordTest, OmissionDropsMatchingRecords) {
  struct Case {
    std::string name;
    LoggerOpts opts;
    bool written;
  };
  // Each rule is tried against the message "Received request" with the field "secret_field".
  // "^Recei.ed" and "ved req" match part of the message, while "^request" fails because the word
  // isn't at the start.
  LoggerOpts by_key;
  by_key.OmitLogWithFieldKeys = {"secret_field"};
  LoggerOpts by_key_miss;
  by_key_miss.OmitLogWithFieldKeys = {"other"};
  LoggerOpts by_regex;
  by_regex.OmitLogWithMessageRegexes = {Re("^Recei.ed")};
  LoggerOpts by_regex_miss;
  by_regex_miss.OmitLogWithMessageRegexes = {Re("^request")};
  LoggerOpts by_string;
  by_string.OmitLogWithMessageStrings = {"ved req"};
  const std::vector<Case> cases = {
      {"field key", by_key, false},         {"field key miss", by_key_miss, true},
      {"message regex", by_regex, false},   {"message regex miss", by_regex_miss, true},
      {"message string", by_string, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    output_->Clear();
    Write(c.opts, "Received request", {"secret_field", "x"});
    EXPECT_EQ(Records().size(), c.written ? 1u : 0u);
  }
}

// The call passes no fields at all, so the record can be dropped only if the key check runs after
// the configured fields are merged in.
TEST_F(WriteRecordTest, OmissionSeesFieldsFromTheConfiguration) {
  LoggerOpts opts;
  opts.Fields["ov_req_id"] = logging::Value("id");
  opts.OmitLogWithFieldKeys = {"ov_req_id"};
  Write(opts, "m");
  EXPECT_TRUE(Records().empty());
}

TEST_F(WriteRecordTest, MaskingInItsOrder) {
  LoggerOpts opts;
  // Matches two rules: its key is listed and its value has digits. The key rule goes first and
  // replaces the whole value, leaving no digits for the regex; the other order would still end in
  // "***", since the key rule doesn't look at the value.
  opts.Fields["token"] = logging::Value("abc123");
  opts.MaskFieldValuesWithFieldKeys = {"token"};
  opts.MaskAllFieldValuesRegexes = {Re("[0-9]+")};
  opts.MaskAllFieldValuesStrings = {"pass"};
  opts.MaskMessageRegexes = {Re("user=\\w+")};
  opts.MaskMessageStrings = {"hunter2"};
  Write(opts, "login user=bob with hunter2",
        {"note", "id 42 and 7", "word", "password", "count", 42});
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  const JsonRecord& r = records[0];
  EXPECT_EQ(r.at("token"), "***");
  EXPECT_EQ(r.at("note"), "id *** and ***");
  // Just the matching part goes: "pass" is replaced and the rest of "password" stays.
  EXPECT_EQ(r.at("word"), "***word");
  EXPECT_EQ(r.at("count"), "42");  // not a text value
  EXPECT_EQ(r.at("@message"), "login *** with ***");
}

TEST_F(WriteRecordTest, MaskTextHandlesRepeatsAndEmptyStrings) {
  // Two adjacent matches with nothing between them: each "aa" gives its own "***", six characters
  // in total.
  std::string text = "aaaa";
  EXPECT_TRUE(MaskText(text, {}, {"aa"}));
  EXPECT_EQ(text, "******");
  std::string unchanged = "abc";
  // An empty search string is skipped, so the text stays as it was and the result is false.
  EXPECT_FALSE(MaskText(unchanged, {}, {""}));
  EXPECT_EQ(unchanged, "abc");
}

TEST_F(WriteRecordTest, RecordsBelowTheLoggerLevelAreDropped) {
  // The threshold is inclusive: info lies below warn and is dropped, while a record exactly at
  // warn is written.
  logger_->SetLevel(logging::Level::Warn);
  LoggerOpts opts;
  Write(opts, "info", {}, logging::Level::Info);
  Write(opts, "warn", {}, logging::Level::Warn);
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("@message"), "warn");
}

TEST_F(WriteRecordTest, ManyFieldsSpillPastTheInlineBuffers) {
  LoggerOpts opts;
  // The argument list holds 48 entries inline, that is 24 fields. These 40 fields need 80 entries,
  // so the move to the heap comes at the 25th, and "extra" is added after it.
  for (int i = 0; i < 40; ++i) {
    opts.Fields[std::string("k").append(std::to_string(100 + i))] = logging::Value(i);
  }
  Write(opts, "m", {"extra", "e"});
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  // The last configured field, i = 39, was added well after the move; the strict parse checks that
  // the earlier ones came through as well-formed, distinct keys.
  EXPECT_EQ(records[0].at("k139"), "39");
  EXPECT_EQ(records[0].at("extra"), "e");
}

}  // namespace
}  // namespace ovsdklog
