/*
 * Checks the level conversions with two tables: one takes a number through the three renderers,
 * the other takes text through the parser. Each row runs under SCOPED_TRACE, so a failure names
 * its number or text.
 */
#include "logging/level.h"

#include <gtest/gtest.h>

namespace logging {
namespace {

TEST(LevelTest, NamesTagsAndJsonNames) {
  struct Case {
    // A plain integer, so that rows can hold 7 and -1, which no enumerator has.
    int32_t number;
    const char* text;
    const char* tag;
    const char* json;
  };
  const Case cases[] = {
      {0, "none", "[?????]", "all"},     {1, "trace", "[TRACE]", "trace"},
      {2, "debug", "[DEBUG]", "debug"},  {3, "info", "[INFO] ", "info"},
      {4, "warn", "[WARN] ", "warn"},    {5, "error", "[ERROR]", "error"},
      {6, "off", "[?????]", "all"},      {7, "unknown", "[?????]", "all"},
      {-1, "unknown", "[?????]", "all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const Level level = static_cast<Level>(c.number);
    EXPECT_EQ(LevelString(level), c.text);
    EXPECT_EQ(LevelLineTag(level), c.tag);
    EXPECT_EQ(LevelLineTag(level).size(), 7u);
    EXPECT_EQ(LevelJSONName(level), c.json);
  }
}

TEST(LevelTest, FromString) {
  struct Case {
    const char* text;
    Level want;
  };
  // Blanks go only from the ends: "  INFO  " matches, "in fo" does not. Abbreviations are not
  // accepted, so "err" gives NoLevel.
  const Case cases[] = {
      {"trace", Level::Trace},     {"DEBUG", Level::Debug}, {"  INFO  ", Level::Info},
      {"\tWarn\n", Level::Warn},   {"error", Level::Error}, {"OFF", Level::Off},
      {"verbose", Level::NoLevel}, {"", Level::NoLevel},    {"none", Level::NoLevel},
      {"in fo", Level::NoLevel},   {"err", Level::NoLevel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LevelFromString(c.text), c.want);
  }
}

}  // namespace
}  // namespace logging
