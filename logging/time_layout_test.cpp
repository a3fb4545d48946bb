/*
 * Checks TimeLayout by writing known times and comparing the text. Cases that go through Render
 * get a new layout per call, and a new layout has a new id, so they do not reuse text kept from an
 * earlier case. That reuse is tested apart, in CachedTextFollowsSecondsAndOffsets, with one layout
 * object written several times.
 */
#include "logging/time_layout.h"

#include <gtest/gtest.h>

#include "logging/test_support.h"

namespace logging {
namespace {

using std::chrono::seconds;

Time At(std::chrono::system_clock::time_point instant, seconds offset = seconds(0)) {
  return Time{instant, offset};
}

std::string Render(std::string_view layout, const Time& t) {
  std::string out;
  TimeLayout(layout).Append(out, t);
  return out;
}

// The offset -09:30 takes the local date back a day, which checks that the offset is applied
// before the date is split off.
TEST(TimeLayoutTest, DefaultLayouts) {
  const auto instant = testing::FixedInstant();
  struct Case {
    std::string_view layout;
    seconds offset;
    const char* want;
  };
  const Case cases[] = {
      {TimeLayout::kLine, seconds(0), "2026-03-04T05:06:07.123Z"},
      {TimeLayout::kLine, seconds(2 * 3600), "2026-03-04T07:06:07.123+0200"},
      {TimeLayout::kLine, seconds(-(9 * 3600 + 30 * 60)), "2026-03-03T19:36:07.123-0930"},
      {TimeLayout::kJSON, seconds(0), "2026-03-04T05:06:07.123456Z"},
      {TimeLayout::kJSON, seconds(5 * 3600 + 45 * 60), "2026-03-04T10:51:07.123456+05:45"},
      {TimeLayout::kJSON, seconds(-3600), "2026-03-04T04:06:07.123456-01:00"},
      {TimeLayout::kRFC3339Nano, seconds(0), "2026-03-04T05:06:07.123456789Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(Render(c.layout, At(instant, c.offset)), c.want);
  }
}

TEST(TimeLayoutTest, Elements) {
  const auto instant = testing::FixedInstant();  // a Wednesday
  struct Case {
    const char* layout;
    const char* want;
  };
  // The row with four fractions takes the path without the cache. In `1.005` the run of zeros ends
  // in a 5, so it is text and seconds; 063 is 31 + 28 + 4.
  const Case cases[] = {
      {"Mon Monday Jan January", "Wed Wednesday Mar March"},
      {"2006 06 1 01 2 02 _2 002", "2026 26 3 03 4 04  4 063"},
      {"15 3 03 4 04 5 05 PM pm", "05 5 05 6 06 7 07 AM am"},
      {".000 .999999999 ,00 .9", ".123 .123456789 ,12 .1"},
      {"MST -07 Z07", "UTC +00 Z"},
      {"no elements here: xyz", "no elements here: xyz"},
      {"1.005", "3.007"},
      {"05.0", "07.1"},  // one fraction of fixed width: its digits filled into a kept text
      {"05,000000000 Z07",
       "07,123456789 Z"},  // "." followed by digits that do not end the layout part
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    EXPECT_EQ(Render(c.layout, At(instant)), c.want);
  }
}

TEST(TimeLayoutTest, TrimmedFractionAndEdgesOfTheCalendar) {
  using namespace std::chrono;
  const auto whole = system_clock::time_point(sys_days(year(2024) / 2 / 29).time_since_epoch());
  // A whole second drops the point together with the nine zeros.
  EXPECT_EQ(Render(TimeLayout::kRFC3339Nano, At(whole)), "2024-02-29T00:00:00Z");
  EXPECT_EQ(Render("002", At(whole)), "060");
  // One millisecond before 1970 must round down to second -1, not up to 0.
  const auto before_epoch = system_clock::time_point(milliseconds(-1));
  EXPECT_EQ(Render(TimeLayout::kJSON, At(before_epoch)), "1969-12-31T23:59:59.999000Z");
  const auto noon =
      system_clock::time_point(sys_days(year(2000) / 1 / 1).time_since_epoch() + hours(12));
  EXPECT_EQ(Render("3PM 03pm", At(noon)), "12PM 12pm");
}

TEST(TimeLayoutTest, CachedTextFollowsSecondsAndOffsets) {
  // The same layout written for different seconds and zones in a row.
  const TimeLayout layout(TimeLayout::kJSON);
  const auto base = testing::FixedInstant();
  std::string out;
  layout.Append(out, At(base));
  out += '|';
  // Same second and offset as the call before, so just the digits in the kept text differ.
  layout.Append(out, At(base + std::chrono::milliseconds(1)));
  out += '|';
  layout.Append(out, At(base + std::chrono::seconds(1)));
  out += '|';
  // Goes back to an earlier second with a new offset; either difference is enough to rebuild the
  // text.
  layout.Append(out, At(base, seconds(3600)));
  EXPECT_EQ(out,
            "2026-03-04T05:06:07.123456Z|2026-03-04T05:06:07.124456Z|"
            "2026-03-04T05:06:08.123456Z|2026-03-04T06:06:07.123456+01:00");
  // A second layout does not reuse the first one's text.
  std::string other;
  TimeLayout(TimeLayout::kLine).Append(other, At(base));
  EXPECT_EQ(other, "2026-03-04T05:06:07.123Z");
}

}  // namespace
}  // namespace logging
