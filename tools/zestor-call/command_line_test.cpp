/*
 * Runs ParseCommandLine on argument lists held in memory, so no process or plug-in is needed. One
 * test checks the fields of accepted lines, the other only that bad lines are refused, not the
 * wording of the errors.
 */
#include "tools/zestor-call/command_line.h"

#include <gtest/gtest.h>

namespace zestor::call {
namespace {

// "--no-tls" appears twice on purpose: before the function name it turns TLS off, after it it is
// plain data.
TEST(ParseCommandLineTest, OptionsThenCommand) {
  zestor::Result<CommandLine> line = ParseCommandLine(
      {"--log-level", "debug", "--plugin=/p", "--no-tls", "negative", "-0.5", "--no-tls"});
  ASSERT_TRUE(line.ok()) << line.error().Message();
  EXPECT_EQ(line->command, CommandLine::Command::kCall);
  EXPECT_EQ(line->log_level, LogLevel::kDebug);
  EXPECT_EQ(line->plugin, "/p");
  EXPECT_FALSE(line->tls);
  EXPECT_EQ(line->function, "negative");
  // After the function name everything is an argument.
  EXPECT_EQ(line->args, (std::vector<std::string>{"-0.5", "--no-tls"}));

  line = ParseCommandLine({"list"});
  ASSERT_TRUE(line.ok());
  EXPECT_EQ(line->command, CommandLine::Command::kList);
  EXPECT_TRUE(line->tls);
  line = ParseCommandLine({"--", "-weird"});
  ASSERT_TRUE(line.ok());
  EXPECT_EQ(line->function, "-weird");
  EXPECT_EQ(ParseCommandLine({"--version"})->command, CommandLine::Command::kVersion);
  EXPECT_EQ(ParseCommandLine({"--help", "x"})->command, CommandLine::Command::kHelp);
}

TEST(ParseCommandLineTest, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--no-tls"},
      {"--log-level"},
      {"--log-level", "loud", "list"},
      {"--plugin=", "list"},
      {"--frobnicate", "list"},
      {"list", "extra"},
  };
  for (const auto& args : cases) {
    // front() must not be called on an empty list, so the first case gets a name of its own.
    SCOPED_TRACE(args.empty() ? "(none)" : args.front());
    EXPECT_FALSE(ParseCommandLine(args).ok());
  }
}

}  // namespace
}  // namespace zestor::call
