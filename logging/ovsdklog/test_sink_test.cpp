/*
 * Exercises the sink through real root and subsystem loggers, with a map in place of the process
 * environment and a memory buffer in place of standard error. Each test sets variables, calls
 * Sink() to register a fresh sink, logs through a logger made from that context, and then inspects
 * the buffer or the files in a private directory. Variables have to be set before Sink() is
 * called, because registration is when they are read. Between them the tests cover level choice,
 * JSON mode, path precedence, appending and the fallback when a file can't be opened.
 */
#include "logging/ovsdklog/test_sink.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logging/ovsdklog/context_keys.h"
#include "logging/ovsdklog/root_logger.h"
#include "logging/ovsdklog/subsystem.h"
#include "logging/ovsdklog/testing/json_records.h"

namespace ovsdklog {
namespace {

class NamedTest final : public TestHandle {
 public:
  explicit NamedTest(std::string name) : name_(std::move(name)) {}
  std::string Name() const override { return name_; }

 private:
  std::string name_;
};

class TestSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes running at the same time out of each
    // other's directories.
    dir_ = std::filesystem::temp_directory_path() /
           ("zestor_sink_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The handle may die on return, because registration reads the name during the call and keeps no
  // reference to it. The environment and the buffer belong to the fixture, so several sinks in one
  // test share them.
  zestor::Context Sink(const std::string& test_name = "TestThing") {
    NamedTest test(test_name);
    return RegisterTestSink(zestor::Context(), test, {&env_, stderr_});
  }
  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  zestor::MapEnvironment env_;
  std::shared_ptr<logging::MemoryOutput> stderr_ = std::make_shared<logging::MemoryOutput>();
  std::filesystem::path dir_;
};

TEST_F(TestSinkTest, LevelsFromOvLog) {
  struct Case {
    std::string ov_log;
    std::vector<std::string> written;  // of trace, info, error
  };
  // Mixed-case values show that the level name is matched without regard to case; the empty value
  // has to behave like OFF.
  const std::vector<Case> cases = {
      {"", {}}, {"trace", {"t", "i", "e"}}, {"INFO", {"i", "e"}}, {"error", {"e"}}, {"OFF", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ov_log);
    env_.Set("OV_LOG", c.ov_log);
    stderr_->Clear();
    // A new sink for each case, since the level is fixed at registration and changing OV_LOG later
    // wouldn't reach an existing one.
    zestor::Context ctx = NewRootSDKLogger(Sink(), {});
    Trace(ctx, "t");
    Info(ctx, "i");
    Error(ctx, "e");
    // Line records: "... [LEVEL] sdk: message".
    std::string out = stderr_->Contents();
    std::vector<std::string> written;
    for (std::string m : {"t", "i", "e"}) {
      // The line end is part of the search so that the one-letter messages match as whole messages
      // and not as the start of a longer text.
      if (out.find("sdk: " + m + "\n") != std::string::npos) written.push_back(m);
    }
    EXPECT_EQ(written, c.written) << out;
  }
}

TEST_F(TestSinkTest, JsonModeWritesJsonAtTrace) {
  env_.Set("OV_LOG", "json");
  zestor::Context ctx = NewSubsystem(NewRootSDKLogger(Sink(), {}), "sink-sub", {});
  SubsystemTrace(ctx, "sink-sub", "hello");
  // Parsing fails on any non-empty line that isn't a flat JSON object, so this also proves that no
  // plain-text line was mixed in.
  auto records = testing::ParseRecords(stderr_->Contents());
  ASSERT_TRUE(records.has_value()) << stderr_->Contents();
  ASSERT_EQ(records->size(), 1u);
  EXPECT_EQ((*records)[0].at("@module"), "sdk.sink-sub");
  EXPECT_EQ((*records)[0].at("@level"), "trace");
}

TEST_F(TestSinkTest, RootLevelOptionIsSetOnTheSinkLogger) {
  env_.Set("OV_LOG", "trace");
  // A separate map, so the root logger's level comes from "ROOT" here while the sink itself is at
  // trace from OV_LOG. The expected Error shows that the option beats the sink's level.
  zestor::MapEnvironment levels({{"ROOT", "error"}});
  zestor::Context ctx = NewRootProviderLogger(Sink(), {WithLevelFromEnv("ROOT", {}, levels)});
  const std::shared_ptr<logging::Logger>* logger = FindLogger(ctx, kProviderRootKey);
  ASSERT_NE(logger, nullptr);
  EXPECT_EQ((*logger)->Name(), "provider");
  EXPECT_EQ((*logger)->GetLevel(), logging::Level::Error);
}

// The flag behind the warning lasts for the whole process and is never reset, so this must be the
// first use of an invalid level in the process.
TEST_F(TestSinkTest, InvalidLevelWarnsOnceAndIsOff) {
  env_.Set("OV_LOG", "loud");
  zestor::Context first = NewRootSDKLogger(Sink(), {});
  Error(first, "dropped");
  (void)Sink();
  // Exact equality checks two things at once: the second Sink() adds no second warning, and the
  // error record logged at level OFF leaves no trace.
  EXPECT_EQ(stderr_->Contents(),
            "[WARN] Invalid log level: \"loud\". Defaulting to level: OFF. Valid levels are: "
            "[TRACE DEBUG INFO WARN ERROR OFF]\n");
}

TEST_F(TestSinkTest, PathChoiceAndFileOutput) {
  env_.Set("OV_LOG", "json");
  env_.Set("OV_LOG_PATH", (dir_ / "plain.log").string());
  Error(NewRootSDKLogger(Sink(), {}), "to plain");
  EXPECT_NE(ReadFile(dir_ / "plain.log").find("to plain"), std::string::npos);

  // The acceptance path wins over the plain one and forces trace.
  env_.Set("OV_LOG", "off");
  env_.Set("OV_ACC_LOG_PATH", (dir_ / "acc.log").string());
  // OV_LOG is "off" at this point, so the record can reach the file just because the acceptance
  // path sets the level without consulting OV_LOG.
  Trace(NewRootSDKLogger(Sink(), {}), "to acc");
  EXPECT_NE(ReadFile(dir_ / "acc.log").find("to acc"), std::string::npos);

  // The mask wins over both; "/" in the test name becomes "__".
  env_.Set("OV_LOG_PATH_MASK", (dir_ / "%s.log").string());
  // The acceptance path is still set, so trace stays enabled although the mask now decides the
  // file.
  Trace(NewRootSDKLogger(Sink("TestA/sub"), {}), "to mask");
  EXPECT_NE(ReadFile(dir_ / "TestA__sub.log").find("to mask"), std::string::npos);

  // Appends rather than truncates.
  env_.Unset("OV_LOG_PATH_MASK");
  env_.Unset("OV_ACC_LOG_PATH");
  env_.Set("OV_LOG", "json");
  // OV_LOG_PATH was never unset, so with the other two gone this sink reopens plain.log, which
  // already holds the first record.
  Error(NewRootSDKLogger(Sink(), {}), "second");
  std::string plain = ReadFile(dir_ / "plain.log");
  EXPECT_NE(plain.find("to plain"), std::string::npos);
  EXPECT_NE(plain.find("second"), std::string::npos);
  // A file replaces standard error and doesn't add to it, so the buffer has stayed empty through
  // all the sinks above.
  EXPECT_TRUE(stderr_->Contents().empty());
}

TEST_F(TestSinkTest, UnopenableFileFallsBackToStandardError) {
  env_.Set("OV_LOG", "json");
  // O_CREAT makes the file but not its parent directory, so the absent "missing" directory makes
  // the open fail.
  std::string path = (dir_ / "missing" / "x.log").string();
  env_.Set("OV_LOG_PATH", path);
  zestor::Context ctx = NewRootSDKLogger(Sink(), {});
  Error(ctx, "still written");
  std::string out = stderr_->Contents();
  // rfind with position 0 can match at the very start or nowhere, which makes this a prefix test.
  EXPECT_EQ(out.rfind("Error opening log file: open " + path + ": No such file or directory\n", 0),
            0u)
      << out;
  EXPECT_NE(out.find("still written"), std::string::npos);
}

}  // namespace
}  // namespace ovsdklog
