/*
 * Checks ParseCommandLine on whole argument lists. One test looks at the fields of accepted
 * command lines; the other runs a table of refused ones and compares the full error text, so
 * rewording a message in the parser means changing it here as well.
 */
#include "tools/zestor-call/command_line.h"

#include <gtest/gtest.h>

namespace zestor::call {
namespace {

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
  // Each parse starts from a fresh CommandLine, so the --no-tls given above has no effect here.
  EXPECT_TRUE(line->tls);
  // Without the "--" this name would be refused as an unknown option because of its leading dash.
  line = ParseCommandLine({"--", "-weird"});
  ASSERT_TRUE(line.ok());
  EXPECT_EQ(line->function, "-weird");
  EXPECT_EQ(ParseCommandLine({"--version"})->command, CommandLine::Command::kVersion);
  EXPECT_EQ(ParseCommandLine({"--help", "x"})->command, CommandLine::Command::kHelp);
}

TEST(ParseCommandLineTest, UsageErrors) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "no command: give list or a function name"},
      {{"--no-tls"}, "no command: give list or a function name"},
      {{"--log-level"}, "--log-level needs a value"},
      {{"--log-level", "loud", "list"},
       "unknown log level \"loud\"; use trace, debug, info, warn or error"},
      {{"--plugin=", "list"}, "--plugin needs a path"},
      {{"--frobnicate", "list"}, "unknown option --frobnicate"},
      {{"list", "extra"}, "list takes no arguments"},
  };
  for (const auto& [args, message] : cases) {
    // The first case has no arguments, and front() must not be called on an empty vector.
    SCOPED_TRACE(args.empty() ? "(none)" : args.front());
    EXPECT_EQ(ParseCommandLine(args).error().Message(), message);
  }
}

}  // namespace
}  // namespace zestor::call
