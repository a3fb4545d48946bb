/*
 * Checks how configurations are built and copied: the defaults, the order of options, levels read
 * from the environment, independence of copies and errors from regular expressions. Most tests run
 * options through ApplyLoggerOpts and look at the resulting fields. The environment is a map built
 * in the test, so the process's own variables have no influence.
 */
#include "logging/ovsdklog/logger_opts.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ovsdklog {
namespace {

TEST(LoggerOptsTest, Defaults) {
  LoggerOpts opts = ApplyLoggerOpts({});
  EXPECT_EQ(opts.Name, "");
  EXPECT_EQ(opts.Level, logging::Level::NoLevel);
  EXPECT_TRUE(opts.IncludeLocation);
  EXPECT_EQ(opts.AdditionalLocationOffset, 1);
  // No option gives an output, so this is the standard error stream filled in at the end of
  // ApplyLoggerOpts.
  EXPECT_NE(opts.Output, nullptr);
  EXPECT_TRUE(opts.IncludeTime);
  EXPECT_TRUE(opts.Fields.empty());
  EXPECT_FALSE(opts.IncludeRootFields);
}

TEST(LoggerOptsTest, OptionsApplyInOrder) {
  auto output = std::make_shared<logging::MemoryOutput>();
  // The name is given twice, first and last, to show that the later option wins.
  LoggerOpts opts =
      ApplyLoggerOpts({WithLogName("first"), WithOutput(output), WithoutLocation(),
                       WithAdditionalLocationOffset(1), WithRootFields(), WithLogName("second")});
  EXPECT_EQ(opts.Name, "second");
  EXPECT_EQ(opts.Output, output);
  EXPECT_FALSE(opts.IncludeLocation);
  // An argument of 1 is stored as 1 + 1 = 2.
  EXPECT_EQ(opts.AdditionalLocationOffset, 2);
  EXPECT_TRUE(opts.IncludeRootFields);
  // Compares pointers, so StderrAtStart has to return the same object on each call.
  EXPECT_EQ(ApplyLoggerOpts({WithStderrFromInit()}).Output, logging::StderrAtStart());
}

TEST(LoggerOptsTest, LevelFromEnvironment) {
  zestor::MapEnvironment env({{"OV_LOG_SDK", "debug"},
                              {"OV_LOG_PROVIDER_BIG_CLOUD", " ERROR "},
                              {"OV_LOG_X", "loud"},
                              {"OV_LOG_EMPTY", ""}});
  struct Case {
    std::string variable;
    std::vector<std::string> parts;
    logging::Level want;
  };
  // The lower-case variable finds OV_LOG_SDK because the name is raised before the lookup. One
  // part "big_cloud" and two parts "big" and "cloud" join to the same name, and " ERROR " is read
  // despite its spaces and case. An unknown word, an empty value and an unset variable all give
  // NoLevel.
  const std::vector<Case> cases = {
      {"OV_LOG_SDK", {}, logging::Level::Debug},
      {"ov_log_sdk", {}, logging::Level::Debug},
      {"OV_LOG_PROVIDER", {"big_cloud"}, logging::Level::Error},
      {"OV_LOG_PROVIDER", {"big", "cloud"}, logging::Level::Error},
      {"OV_LOG_X", {}, logging::Level::NoLevel},
      {"OV_LOG_EMPTY", {}, logging::Level::NoLevel},
      {"OV_LOG_UNSET", {}, logging::Level::NoLevel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    EXPECT_EQ(ApplyLoggerOpts({WithLevelFromEnv(c.variable, c.parts, env)}).Level, c.want);
  }
  EXPECT_EQ(LevelEnvironmentVariable("OV_LOG_PROVIDER", {"zestor"}), "OV_LOG_PROVIDER_ZESTOR");
}

TEST(LoggerOptsTest, CopyIsDeep) {
  LoggerOpts original;
  original.Fields["k"] = logging::Value("v");
  original.OmitLogWithFieldKeys = {"a"};
  LoggerOpts copy = original.Copy();
  // The copy shares its entry with the original at this point, so the write has to add a new node
  // instead of changing the shared one.
  copy.Fields["k"] = logging::Value("changed");
  copy.Fields["new"] = logging::Value(1);
  copy.OmitLogWithFieldKeys.push_back("b");
  EXPECT_EQ(original.Fields.size(), 1u);
  EXPECT_EQ(original.Fields.at("k").text(), "v");
  EXPECT_EQ(original.OmitLogWithFieldKeys, std::vector<std::string>{"a"});
}

TEST(LoggerOptsTest, RegexCompilationReportsErrorsQuietly) {
  zestor::Result<Regex> good = CompileRegex("sec(ret)+");
  ASSERT_TRUE(good.ok());
  // PartialMatch looks anywhere in the text, so "secret" is found inside "my secret". The first
  // star unwraps the result, the second the shared pointer.
  EXPECT_TRUE(RE2::PartialMatch("my secret", **good));
  zestor::Result<Regex> bad = CompileRegex("(unclosed");
  ASSERT_FALSE(bad.ok());
  // The text after the prefix is RE2's own wording, so this line depends on the library's
  // messages.
  EXPECT_EQ(bad.error().Message(), "error parsing regexp: missing ): (unclosed");
}

}  // namespace
}  // namespace ovsdklog
