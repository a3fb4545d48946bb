/*
 * Checks the exact lines handed to a collecting sink, with a fixed clock so that the prefix is
 * predictable.
 */
#include "logging/processlog/process_logger.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace logging {
namespace {

TEST(ProcessLoggerTest, PrefixesLocalDateAndTimeAndEndsTheLine) {
  std::vector<std::string> lines;
  ProcessLogger logger([&](std::string_view line) { lines.emplace_back(line); },
                       [] {
                         std::tm t{};
                         // Stored as 126 and month 0; the single-digit fields check the zero
                         // padding.
                         t.tm_year = 2026 - 1900;
                         t.tm_mon = 0;
                         t.tm_mday = 5;
                         t.tm_hour = 7;
                         t.tm_min = 3;
                         t.tm_sec = 9;
                         return t;
                       });
  logger.Print("first");
  // Already ends its line, so no second line end may appear.
  logger.Print("second\n");
  // An empty message still yields a line, with the prefix's trailing space kept.
  logger.Print("");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "2026/01/05 07:03:09 first\n");
  EXPECT_EQ(lines[1], "2026/01/05 07:03:09 second\n");
  EXPECT_EQ(lines[2], "2026/01/05 07:03:09 \n");
}

}  // namespace
}  // namespace logging
