/*
 * Tests subsystem loggers by writing to an output in memory and reading the JSON records back. The
 * fixture supplies that output and new root loggers on it, and the tests derive contexts, log, and
 * compare messages, levels, modules and fields. Subsystem levels are recorded for the whole
 * process and never removed, so the tests use different subsystem names to keep one from seeing
 * another's level.
 */
#include "logging/ovsdklog/subsystem.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "logging/ovsdklog/context_keys.h"
#include "logging/ovsdklog/root_logger.h"
#include "logging/ovsdklog/subsystem_levels.h"
#include "logging/ovsdklog/testing/json_records.h"

namespace ovsdklog {
namespace {

using testing::JsonRecord;

class SubsystemTest : public ::testing::Test {
 protected:
  // Each call makes a separate root on the same output. The extra options are placed after the
  // output, and a logger remembered under one root does not match another.
  zestor::Context Root(Options extra = {}) {
    Options options = {WithOutput(output_)};
    options.insert(options.end(), extra.begin(), extra.end());
    return NewRootSDKLogger(zestor::Context(), options);
  }
  // Unparsable output fails the test but still returns an empty vector, so callers check the size
  // before indexing.
  std::vector<JsonRecord> Records() {
    auto records = testing::ParseRecords(output_->Contents());
    EXPECT_TRUE(records.has_value()) << output_->Contents();
    return records.value_or(std::vector<JsonRecord>{});
  }
  std::shared_ptr<logging::MemoryOutput> output_ = std::make_shared<logging::MemoryOutput>();
};

TEST_F(SubsystemTest, WithoutRootTheContextIsUnchanged) {
  zestor::Context ctx = zestor::Context().WithValue("k", 1);
  zestor::Context same = NewSubsystem(ctx, "sub-noroot", {});
  EXPECT_EQ(same.Value(SubsystemKey("sub-noroot")), nullptr);
  // NewSubsystem returns before recording a level when there is no root, so the name stays unknown
  // to the process.
  EXPECT_EQ(SubsystemLevel("sub-noroot"), std::nullopt);
  SubsystemTrace(same, "sub-noroot", "nothing to write on");
  EXPECT_TRUE(output_->Contents().empty());
}

TEST_F(SubsystemTest, NamedAfterTheRootAndRecordedProcessWide) {
  zestor::Context ctx = NewSubsystem(Root(), "sub-a", {});
  // NoLevel is a recorded level, distinct from nullopt, and it lets the debug record below
  // through.
  EXPECT_EQ(SubsystemLevel("sub-a"), logging::Level::NoLevel);
  SubsystemDebug(ctx, "sub-a", "hello", {"k", "v"});
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("@module"), "sdk.sub-a");
  EXPECT_EQ(records[0].at("@level"), "debug");
  EXPECT_EQ(records[0].at("k"), "v");
}

TEST_F(SubsystemTest, SubsystemLevelFiltersRecords) {
  zestor::MapEnvironment env({{"SUB_B_LEVEL", "warn"}});
  // Of the five records below, trace, debug and info are under warn and get dropped; warn and
  // error remain.
  zestor::Context ctx = NewSubsystem(Root(), "sub-b", {WithLevelFromEnv("SUB_B_LEVEL", {}, env)});
  EXPECT_EQ(SubsystemLevel("sub-b"), logging::Level::Warn);
  SubsystemTrace(ctx, "sub-b", "t");
  SubsystemDebug(ctx, "sub-b", "d");
  SubsystemInfo(ctx, "sub-b", "i");
  SubsystemWarn(ctx, "sub-b", "w");
  SubsystemError(ctx, "sub-b", "e");
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].at("@message"), "w");
  EXPECT_EQ(records[1].at("@message"), "e");
}

// Requests share the process's root loggers and make their subsystems from
// them again and again: each making follows its own level, and its fields
// stay its own.
TEST_F(SubsystemTest, SubsystemsMadeAgainFromOneRootFollowEachMaking) {
  // One root for all rounds, so root, name and offset match the remembered logger and only the
  // level can tell the makings apart.
  const zestor::Context root = Root();
  struct Case {
    const char* level;
    std::vector<std::string> expected;
  };
  // No level follows itself, and a name has one remembered entry, so each round must get a new
  // logger. If the level were ignored in the match, round 1 would reuse the warn logger and lose
  // "t". The empty string sets no level, so the last round follows the root's trace.
  const Case cases[] = {
      {"warn", {"w"}}, {"trace", {"t", "w"}}, {"warn", {"w"}}, {"off", {}}, {"", {"t", "w"}}};
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(round);
    zestor::MapEnvironment env({{"SUB_R_LEVEL", c.level}});
    zestor::Context ctx = NewSubsystem(root, "sub-r", {WithLevelFromEnv("SUB_R_LEVEL", {}, env)});
    ctx = SubsystemSetField(ctx, "sub-r", "round", round);
    // Leaves only this round's records to compare.
    output_->Clear();
    SubsystemTrace(ctx, "sub-r", "t");
    SubsystemWarn(ctx, "sub-r", "w");
    std::vector<std::string> messages;
    for (const JsonRecord& record : Records()) {
      messages.push_back(record.at("@message"));
      EXPECT_EQ(record.at("round"), std::to_string(round));
      EXPECT_EQ(record.at("@module"), "sdk.sub-r");
    }
    EXPECT_EQ(messages, c.expected);
    ++round;
  }
}

TEST_F(SubsystemTest, OffLevelWritesNothing) {
  zestor::MapEnvironment env({{"SUB_OFF", "off"}});
  zestor::Context ctx = NewSubsystem(Root(), "sub-off", {WithLevelFromEnv("SUB_OFF", {}, env)});
  SubsystemError(ctx, "sub-off", "e");
  // The error above is below Off and is dropped by comparison. This record equals the subsystem's
  // level, so it tests the separate check for Off.
  SubsystemLog(ctx, "sub-off", logging::Level::Off, "off record", {});
  EXPECT_TRUE(output_->Contents().empty());
}

TEST_F(SubsystemTest, NeverCreatedSubsystemDropsRecords) {
  zestor::Context ctx = Root();
  // The root exists, but a name without a recorded level is dropped before a logger would be made
  // on the fly.
  SubsystemError(ctx, "sub-never-created", "dropped");
  EXPECT_TRUE(output_->Contents().empty());
}

// A recorder made for a subsystem does not count as creating it; once it
// records, it and RecordSubsystemLevel write the same process-wide level.
TEST_F(SubsystemTest, LevelRecorderCreatesNothingUntilItRecords) {
  const SubsystemLevelRecorder recorder("sub-recorded");
  EXPECT_EQ(SubsystemLevel("sub-recorded"), std::nullopt);
  zestor::Context ctx = Root();
  SubsystemError(ctx, "sub-recorded", "dropped");
  EXPECT_TRUE(output_->Contents().empty());

  // The lookups above may have left the entry in this thread's cache. The cache holds the entry's
  // address, not its level, so the new level is seen.
  recorder.Record(logging::Level::Warn);
  EXPECT_EQ(SubsystemLevel("sub-recorded"), logging::Level::Warn);
  RecordSubsystemLevel("sub-recorded", logging::Level::Debug);
  EXPECT_EQ(SubsystemLevel("sub-recorded"), logging::Level::Debug);
  // NoLevel replaces Debug but does not turn the subsystem back into one never created.
  recorder.Record(logging::Level::NoLevel);
  EXPECT_EQ(SubsystemLevel("sub-recorded"), logging::Level::NoLevel);
}

TEST_F(SubsystemTest, SubsystemMissingFromTheContextIsMadeOnTheFlyWithAWarningField) {
  // Created once (by another request, say), then used on a context without it.
  (void)NewSubsystem(Root(), "sub-fly", {});
  // A second root, whose context lacks the subsystem; only the process-wide level is left from the
  // creation above.
  zestor::Context ctx = SetField(Root(), "ov_req_id", "r1");
  SubsystemTrace(ctx, "sub-fly", "on the fly");
  std::vector<JsonRecord> records = Records();
  // The warning is a field of the record itself, so there is one record and not two.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("@module"), "sdk.sub-fly");
  EXPECT_EQ(records[0].at("new_logger_warning"), std::string(kNewLoggerWarning));
  EXPECT_EQ(records[0].count("ov_req_id"), 0u);  // made without root fields
  // Without any root logger nothing is written.
  output_->Clear();
  // The level check passes because the process knows the name; the absent root is what stops this
  // record.
  SubsystemTrace(zestor::Context(), "sub-fly", "no root");
  EXPECT_TRUE(output_->Contents().empty());
}

TEST_F(SubsystemTest, RootFieldsAreCopiedOnlyWhenAskedAndAtCreation) {
  zestor::Context root = SetField(Root(), "ov_req_id", "r1");
  zestor::Context with = NewSubsystem(root, "sub-with-root", {WithRootFields()});
  zestor::Context without = NewSubsystem(root, "sub-without-root", {});
  // A root field set after creation does not reach the subsystem.
  with = SetField(with, "later", "x");
  SubsystemTrace(with, "sub-with-root", "a");
  SubsystemTrace(without, "sub-without-root", "b");
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].at("ov_req_id"), "r1");
  EXPECT_EQ(records[0].count("later"), 0u);
  EXPECT_EQ(records[1].count("ov_req_id"), 0u);
}

TEST_F(SubsystemTest, FieldsBelongToTheDerivedContextOnly) {
  zestor::Context base = NewSubsystem(Root(), "sub-fields", {});
  zestor::Context derived = SubsystemSetField(base, "sub-fields", "k", "v1");
  // Setting the same key again replaces the value in the new context, while `derived` keeps "v1".
  // The three records below come out without "k", with "v1" and with "v2".
  zestor::Context replaced = SubsystemSetField(derived, "sub-fields", "k", "v2");
  SubsystemTrace(base, "sub-fields", "base");
  SubsystemTrace(derived, "sub-fields", "derived");
  SubsystemTrace(replaced, "sub-fields", "replaced");
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].count("k"), 0u);
  EXPECT_EQ(records[1].at("k"), "v1");
  EXPECT_EQ(records[2].at("k"), "v2");
}

TEST_F(SubsystemTest, RootLevelIsTraceByDefaultAndSubsystemFollowsItsCopy) {
  zestor::MapEnvironment env({{"ROOT_LEVEL", "error"}});
  zestor::Context ctx =
      NewSubsystem(Root({WithLevelFromEnv("ROOT_LEVEL", {}, env)}), "sub-follows", {});
  Trace(ctx, "root trace dropped");
  // The subsystem was recorded with NoLevel, so the process-wide check lets this through; the
  // error level copied from the root's options drops it.
  SubsystemWarn(ctx, "sub-follows", "subsystem warn dropped");
  SubsystemError(ctx, "sub-follows", "subsystem error");
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("@message"), "subsystem error");

  output_->Clear();
  zestor::Context defaults = Root();
  Trace(defaults, "root trace");
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0].at("@module"), "sdk");
}

TEST_F(SubsystemTest, RootWithoutStoredOptionsGivesANamedSubLoggerAndAWarning) {
  std::shared_ptr<logging::Logger> root = logging::NewLogger(
      {.Name = "sdk", .Level = logging::Level::Trace, .Output = output_, .JSONFormat = true});
  // Only the logger is stored, without its options, which sends NewSubsystem down the branch for a
  // named child. The value has to be a shared_ptr to Logger, the type FindLogger asks for.
  zestor::Context ctx = zestor::Context().WithValue(std::string(kSDKRootKey), root);
  ctx = NewSubsystem(ctx, "sub-bare", {WithAdditionalLocationOffset(1)});
  SubsystemTrace(ctx, "sub-bare", "through the named sub-logger");
  std::vector<JsonRecord> records = Records();
  // The first record is the warning written on the root while the subsystem was being made, hence
  // the module "sdk"; the second comes from the child.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].at("@module"), "sdk");
  EXPECT_EQ(records[0].at("@level"), "warn");
  EXPECT_EQ(records[0].at("@message"),
            "Unable to create logging subsystem with AdditionalLocationOffset due to missing root "
            "logger options");
  EXPECT_EQ(records[1].at("@module"), "sdk.sub-bare");
}

TEST_F(SubsystemTest, TimeCanBeLeftOut) {
  Option no_time = [](LoggerOpts opts) {
    opts.IncludeTime = false;
    return opts;
  };
  zestor::Context ctx = Root({no_time});
  Trace(ctx, "no time");
  // A second root on the same output with default options, showing that the setting belongs to one
  // root only.
  Trace(Root(), "time");
  std::vector<JsonRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].count("@timestamp"), 0u);
  EXPECT_EQ(records[1].count("@timestamp"), 1u);
}

TEST_F(SubsystemTest, ConcurrentRequestsWriteWholeRecords) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // `t` is captured by value because the loop changes it while the threads run.
    threads.emplace_back([this, t] {
      for (int i = 0; i < 50; ++i) {
        // A new root in each pass gives the threads separate loggers on one output, so whole
        // records depend on the mutex that all root loggers share. The common name also makes the
        // threads replace the same remembered entry.
        zestor::Context ctx = NewSubsystem(Root(), "sub-concurrent", {});
        ctx = SubsystemSetField(ctx, "sub-concurrent", "thread", t);
        SubsystemTrace(ctx, "sub-concurrent", "record", {"i", i});
      }
    });
  }
  // All writers must be done before the output is read.
  for (auto& th : threads) th.join();
  std::vector<JsonRecord> records = Records();
  // 8 threads with 50 records each make 400. Records mixed into each other would fail to parse in
  // Records() or change the count.
  EXPECT_EQ(records.size(), 8u * 50u);
}

}  // namespace
}  // namespace ovsdklog
