/*
 * Checks the one-line form of a record, the level filter, the pass-through of other lines and the
 * parsing of level names.
 */
#include "tools/zestor-call/log_record.h"

#include <gtest/gtest.h>

namespace zestor::call {
namespace {

TEST(FormatLogLineTest, RecordsBecomeLinesAndLowLevelsAreDropped) {
  // The raw strings join into one JSON line. Its members cover a bare number, an empty text, a
  // text with a blank, and "@caller", which must not appear in the result.
  const std::string record =
      R"({"@caller":"/x.cpp:1","@level":"debug","@message":"Received request","@module":"sdk.proto",)"
      R"("@timestamp":"2026-12-20T07:47:21.123456Z","count":3,"empty":"","ov_rpc":"CallFunction",)"
      R"("text":"a b"})";
  EXPECT_EQ(FormatLogLine(record, LogLevel::kDebug),
            "2026-12-20T07:47:21.123456Z [DEBUG] sdk.proto: Received request count=3 empty=\"\" "
            "ov_rpc=CallFunction text=\"a b\"");
  EXPECT_EQ(FormatLogLine(record, LogLevel::kInfo), std::nullopt);
  // Without timestamp and module their separators vanish too, and a record exactly at the minimum
  // is kept.
  EXPECT_EQ(FormatLogLine(R"({"@level":"error","@message":"m"})", LogLevel::kError), "[ERROR] m");
}

TEST(FormatLogLineTest, OtherLinesAreShownAsTheyAre) {
  EXPECT_EQ(FormatLogLine("plain text", LogLevel::kError), "plain text");
  // Starts like a record but fails validation, so the level filter does not apply.
  EXPECT_EQ(FormatLogLine("{not json", LogLevel::kError), "{not json");
}

TEST(ParseLogLevelTest, NamesInAnyCase) {
  EXPECT_EQ(ParseLogLevel("WARN"), LogLevel::kWarn);
  EXPECT_EQ(ParseLogLevel("trace"), LogLevel::kTrace);
  EXPECT_EQ(ParseLogLevel("verbose"), std::nullopt);
  EXPECT_EQ(ParseLogLevel(""), std::nullopt);
}

}  // namespace
}  // namespace zestor::call
