/*
 * Tests Rfc3339Timestamp::Parse, its Before comparison and the IsExpired check built on both.
 * Tables list accepted texts with their instants and refused texts with the reason given. Before
 * is then tried around single nanoseconds, ahead of 1970 and at the ends of the system clock.
 * IsExpired runs mostly against fixed clocks built with At, so the answers do not depend on the
 * day of the run.
 */
#include "internal/provider/rfc3339_timestamp.h"

#include <gtest/gtest.h>

#include <string>

namespace provider {
namespace {

using std::chrono::system_clock;

// The time point `seconds` + `nanoseconds` after the Unix epoch.
system_clock::time_point At(std::int64_t seconds, std::int64_t nanoseconds = 0) {
  // The sum is in nanoseconds, while the tick of system_clock depends on the platform, so an
  // explicit cast is needed. A coarser tick cuts the remainder off: with microseconds, 500000001
  // ns would become 500000000 ns.
  return system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(
      std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds)));
}

// An offset is subtracted from the written time to get the instant. Midnight at -01:30 is 01:30 in
// UTC, so unix_seconds is 946684800 + 5400 while offset_seconds stays -5400. At the widest, +24:60
// is 86400 + 3600 = 90000 seconds.
TEST(Rfc3339TimestampTest, AcceptedTextsAndTheirInstants) {
  const struct {
    std::string text;
    std::int64_t unix_seconds;
    // Fraction digits are scaled to nanoseconds: ".5" is 500000000 and ".000000001" is 1. Digits
    // past the ninth are cut, not rounded, so ".123456789999" gives 123456789.
    std::int32_t nanoseconds;
    std::int32_t offset_seconds;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0, 0, 0},
      {"2000-01-01T00:00:00Z", 946684800, 0, 0},
      {"2000-01-01T00:00:00+01:00", 946684800 - 3600, 0, 3600},
      {"2000-01-01T00:00:00-01:30", 946684800 + 5400, 0, -5400},
      {"2000-01-01T00:00:00+00:00", 946684800, 0, 0},
      {"2000-01-01T00:00:00-00:00", 946684800, 0, 0},
      {"1969-12-31T23:59:59Z", -1, 0, 0},
      {"0000-01-01T00:00:00Z", -62167219200, 0, 0},
      {"9999-12-31T23:59:59Z", 253402300799, 0, 0},
      // Leap years: every fourth, not centuries, but every fourth century.
      {"2000-02-29T00:00:00Z", 951782400, 0, 0},
      {"2024-02-29T12:00:00Z", 1709208000, 0, 0},
      {"2001-03-01T00:00:00Z", 983404800, 0, 0},
      {"2023-12-31T23:59:59Z", 1704067199, 0, 0},
      // Fractions: point or comma, any number of digits, past the ninth dropped.
      {"2000-01-01T00:00:00.5Z", 946684800, 500000000, 0},
      {"2000-01-01T00:00:00,5Z", 946684800, 500000000, 0},
      {"2000-01-01T00:00:00.000000001Z", 946684800, 1, 0},
      {"2000-01-01T00:00:00.123456789999Z", 946684800, 123456789, 0},
      {"2000-01-01T00:00:00.0Z", 946684800, 0, 0},
      {"2000-01-01T00:00:00.999999999-00:01", 946684860, 999999999, -60},
      // A one-digit hour, and a two-digit one with a leading zero.
      {"2000-01-01T1:00:00Z", 946688400, 0, 0},
      {"2000-01-01T01:00:00Z", 946688400, 0, 0},
      {"2000-01-01T9:05:07.25Z", 946717507, 250000000, 0},
      {"2000-01-01T23:59:59Z", 946771199, 0, 0},
      // Offsets up to 24 hours and 60 minutes.
      {"2000-01-01T00:00:00+24:00", 946684800 - 86400, 0, 86400},
      {"2000-01-01T00:00:00-24:00", 946684800 + 86400, 0, -86400},
      {"2000-01-01T00:00:00+00:60", 946684800 - 3600, 0, 3600},
      {"2000-01-01T00:00:00+24:60", 946684800 - 90000, 0, 90000},
      {"0000-01-01T00:00:00+24:60", -62167219200 - 90000, 0, 90000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto timestamp = Rfc3339Timestamp::Parse(c.text);
    // Stops before the accessors below are used on a failed parse, and prints the parser's reason.
    ASSERT_TRUE(timestamp.ok()) << timestamp.error().Message();
    EXPECT_EQ(timestamp->unix_seconds(), c.unix_seconds);
    EXPECT_EQ(timestamp->nanoseconds(), c.nanoseconds);
    EXPECT_EQ(timestamp->offset_seconds(), c.offset_seconds);
  }
}

// Each text pins one reason, which also fixes the order of the checks. "-99:99" has both offset
// fields out of range and reports the hour, and "00:00:000Z" reports a missing zone because the
// seconds end after two digits and the third is no "Z" or sign.
TEST(Rfc3339TimestampTest, RefusedTexts) {
  const struct {
    // A std::string rather than a C string, since one case ends in a NUL as its 21st byte; a C
    // string would stop before it and look like a valid timestamp.
    std::string text;
    // Only the part after the common prefix "invalid RFC 3339 timestamp: ", which is added in the
    // comparison below.
    const char* reason;
  } cases[] = {
      {"", "date must be written YYYY-MM-DD"},
      {"yesterday", "date must be written YYYY-MM-DD"},
      // Dates that do not exist, and date field shapes.
      {"2000-02-30T00:00:00Z", "day out of range"},
      {"1900-02-29T00:00:00Z", "day out of range"},
      {"2023-02-29T00:00:00Z", "day out of range"},
      {"2000-04-31T00:00:00Z", "day out of range"},
      {"2000-00-01T00:00:00Z", "month out of range"},
      {"2000-13-01T00:00:00Z", "month out of range"},
      {"2000-01-00T00:00:00Z", "day out of range"},
      {"2000-01-32T00:00:00Z", "day out of range"},
      {"200-01-01T00:00:00Z", "date must be written YYYY-MM-DD"},
      {"20000-01-01T00:00:00Z", "date must be written YYYY-MM-DD"},
      {"+2000-01-01T00:00:00Z", "date must be written YYYY-MM-DD"},
      {"2000-1-01T00:00:00Z", "date must be written YYYY-MM-DD"},
      {"2000-01-1T00:00:00Z", "date must be written YYYY-MM-DD"},
      {"2000/01/01T00:00:00Z", "date must be written YYYY-MM-DD"},
      {"2000-01-01", "missing \"T\" between date and time"},
      // The separator between date and time.
      {"2000-01-01 00:00:00Z", "missing \"T\" between date and time"},
      {"2000-01-01t00:00:00Z", "missing \"T\" between date and time"},
      {"2000-01-0100:00:00Z", "missing \"T\" between date and time"},
      // Time fields: ranges (no leap second) and digit counts.
      {"2000-01-01T24:00:00Z", "hour out of range"},
      {"2000-01-01T00:60:00Z", "minute out of range"},
      {"2000-01-01T00:00:60Z", "second out of range"},
      {"2000-12-31T23:59:60Z", "second out of range"},
      {"2000-01-01T001:00:00Z", "time must be written HH:MM:SS"},
      {"2000-01-01T:00:00Z", "time must be written HH:MM:SS"},
      {"2000-01-01T00:0:00Z", "time must be written HH:MM:SS"},
      {"2000-01-01T00:00:0Z", "time must be written HH:MM:SS"},
      {"2000-01-01T00:000:00Z", "time must be written HH:MM:SS"},
      {"2000-01-01T00:00:000Z", "missing \"Z\" or offset"},
      {"2000-01-01T00:00Z", "time must be written HH:MM:SS"},
      {"2000-01-01T00Z", "time must be written HH:MM:SS"},
      // Fractions need a digit after the separator, and one separator only.
      {"2000-01-01T00:00:00.Z", "fraction of a second has no digits"},
      {"2000-01-01T00:00:00,Z", "fraction of a second has no digits"},
      {"2000-01-01T00:00:00..5Z", "fraction of a second has no digits"},
      {"2000-01-01T00:00:00.5.5Z", "missing \"Z\" or offset"},
      {"2000-01-01T00:00:00.5,5Z", "missing \"Z\" or offset"},
      {"2000-01-01T00:00:00:5Z", "missing \"Z\" or offset"},
      // Zones: case, presence, shape and range.
      {"2000-01-01T00:00:00z", "missing \"Z\" or offset"},
      {"2000-01-01T00:00:00", "missing \"Z\" or offset"},
      {"2000-01-01T00:00:00.5", "missing \"Z\" or offset"},
      {"2000-01-01T00:00:00 Z", "missing \"Z\" or offset"},
      {"2000-01-01T00:00:00UTC", "missing \"Z\" or offset"},
      {"2000-01-01T00:00:00+0100", "offset must be written +HH:MM or -HH:MM"},
      {"2000-01-01T00:00:00+01", "offset must be written +HH:MM or -HH:MM"},
      {"2000-01-01T00:00:00+1:00", "offset must be written +HH:MM or -HH:MM"},
      {"2000-01-01T00:00:00+01:0", "offset must be written +HH:MM or -HH:MM"},
      {"2000-01-01T00:00:00+001:00", "offset must be written +HH:MM or -HH:MM"},
      {"2000-01-01T00:00:00+25:00", "offset hour out of range"},
      {"2000-01-01T00:00:00+00:61", "offset minute out of range"},
      {"2000-01-01T00:00:00-99:99", "offset hour out of range"},
      {"2000-01-01T00:00:00+-01:00", "offset must be written +HH:MM or -HH:MM"},
      {"2000-01-01T00:00:00Z+01:00", "extra text after the offset"},
      // Trailing and leading text.
      {"2000-01-01T00:00:00ZZ", "extra text after the offset"},
      {"2000-01-01T00:00:00Z ", "extra text after the offset"},
      {"2000-01-01T00:00:00Z\n", "extra text after the offset"},
      {std::string("2000-01-01T00:00:00Z\0", 21), "extra text after the offset"},
      {"2000-01-01T00:00:00+01:00:00", "extra text after the offset"},
      {" 2000-01-01T00:00:00Z", "date must be written YYYY-MM-DD"},
      {"\xef\xbc\x92\xef\xbc\x90\xef\xbc\x90\xef\xbc\x90-01-01T00:00:00Z",
       "date must be written YYYY-MM-DD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto timestamp = Rfc3339Timestamp::Parse(c.text);
    // Guards the call to error() on the next line.
    ASSERT_FALSE(timestamp.ok());
    EXPECT_EQ(timestamp.error().Message(), std::string("invalid RFC 3339 timestamp: ") + c.reason);
  }
}

TEST(Rfc3339TimestampTest, BeforeComparesSecondsThenNanoseconds) {
  const auto timestamp = Rfc3339Timestamp::Parse("2000-01-01T00:00:00.5Z");
  ASSERT_TRUE(timestamp.ok());
  // The seconds are equal here, so the nanoseconds decide. These steps of one nanosecond need a
  // system_clock with that tick, because At drops what is finer than the tick.
  EXPECT_TRUE(timestamp->Before(At(946684800, 500000001)));
  EXPECT_FALSE(timestamp->Before(At(946684800, 500000000)));  // equal is not before
  EXPECT_FALSE(timestamp->Before(At(946684800, 499999999)));
  // The later second wins although its nanosecond part, 0, is below 500000000.
  EXPECT_TRUE(timestamp->Before(At(946684801)));
  // The opposite case: 999999999 exceeds 500000000, but the second is earlier, so the timestamp is
  // not before it.
  EXPECT_FALSE(timestamp->Before(At(946684799, 999999999)));

  // Before 1970 the seconds round down and the nanoseconds still count forward: this instant,
  // -2208988799.75, is held as -2208988800 and 250000000. Splitting a time point by truncation
  // toward zero would give -2208988799 and break the two checks around 250000000.
  const auto early = Rfc3339Timestamp::Parse("1900-01-01T00:00:00.25Z");
  ASSERT_TRUE(early.ok());
  EXPECT_TRUE(early->Before(At(0)));
  EXPECT_FALSE(early->Before(At(-2208988800, 250000000)));
  EXPECT_TRUE(early->Before(At(-2208988800, 250000001)));
}

// The clock's own ends, whose seconds lie just inside the range of its
// nanosecond count.
TEST(Rfc3339TimestampTest, BeforeAtTheEndsOfTheClock) {
  // The expected answers of Before against time_point::min() and time_point::max(). Both are
  // strict, so the lowest instant is not before the minimum, nor the highest before the maximum.
  struct Case {
    const char* text;
    bool before_min;
    bool before_max;
  };
  // A signed 64-bit count of nanoseconds ends at 9223372036.854775807 seconds. The lowest instant
  // rounds down to second -9223372037, and that whole second times 1000000000 no longer fits in 64
  // bits. Years 1 and 9999 lie outside the range altogether, so a comparison cannot turn the
  // timestamp into a time point first.
  const Case cases[] = {
      {"0001-01-01T00:00:00Z", true, true},
      {"1677-09-21T00:12:43.145224191Z", true, true},   // the lowest instant less a nanosecond
      {"1677-09-21T00:12:43.145224192Z", false, true},  // the lowest instant itself
      {"1970-01-01T00:00:00Z", false, true},
      {"2262-04-11T23:47:16.854775807Z", false, false},  // the highest instant itself
      {"9999-12-31T23:59:59.999999999Z", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto timestamp = Rfc3339Timestamp::Parse(c.text);
    ASSERT_TRUE(timestamp.ok());
    // Expectations rather than assertions, so both ends are reported for a text even if the first
    // is wrong.
    EXPECT_EQ(timestamp->Before(system_clock::time_point::min()), c.before_min);
    EXPECT_EQ(timestamp->Before(system_clock::time_point::max()), c.before_max);
  }
}

TEST(IsExpiredTest, AgainstAFixedClock) {
  // 2026-12-20T08:00:00Z.
  const Clock clock = [] { return At(1797753600); };
  // Offsets are applied before comparing: 08:59:59+01:00 is 07:59:59Z, one second before the clock
  // and so expired, while 07:00:01-01:00 is 08:00:01Z, one second after it. An instant equal to
  // the clock's is not expired.
  const struct {
    std::string text;
    bool expired;
  } cases[] = {
      {"2000-01-01T00:00:00Z", true},
      {"2999-12-31T23:59:59Z", false},
      {"9999-12-31T23:59:59Z", false},
      {"0000-01-01T00:00:00Z", true},
      {"2026-12-20T08:00:00Z", false},  // equal to now
      {"2026-12-20T07:59:59.999999999Z", true},
      {"2026-12-20T08:00:00.000000001Z", false},
      {"2026-12-20T09:00:00+01:00", false},  // the same instant as now
      {"2026-12-20T08:59:59+01:00", true},
      {"2026-12-20T07:00:01-01:00", false},
      {"2026-12-20T06:59:59-01:00", true},
      {"2026-12-20T00:00:00,5Z", true},
      {"2026-12-20T1:00:00Z", true},
      // Unacceptable texts are never expired.
      {"2000-02-30T00:00:00Z", false},
      {"2000-01-01 00:00:00Z", false},
      {"2000-01-01T00:00:00z", false},
      {"2000-01-01T00:00:00", false},
      {"yesterday", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsExpired(c.text, clock), c.expired);
  }
}

TEST(IsExpiredTest, AnOffsetMovesTheInstant) {
  // One hour after 2000-01-01T00:00:00+01:00, which is 2000-01-01T00:00:00Z.
  const Clock clock = [] { return At(946684800 - 1800); };
  // The clock reads 946683000, between the two instants. Midnight at +01:00 is 946681200 and has
  // passed; midnight in UTC is 946684800, still 1800 seconds ahead. Ignoring the offset would give
  // both texts the same answer.
  EXPECT_TRUE(IsExpired("2000-01-01T00:00:00+01:00", clock));
  EXPECT_FALSE(IsExpired("2000-01-01T00:00:00Z", clock));
}

TEST(IsExpiredTest, TheClockIsReadOnlyForAcceptedTexts) {
  int reads = 0;
  // Captured by reference, because Clock stores its own copy of the lambda and a counter held by
  // value would not reach the checks below.
  const Clock clock = [&reads] {
    ++reads;
    return At(0);
  };
  EXPECT_FALSE(IsExpired("not a time", clock));
  EXPECT_EQ(reads, 0);
  // A date before 1970, so it is expired against a clock that reports the epoch itself.
  EXPECT_TRUE(IsExpired("1960-01-01T00:00:00Z", clock));
  // The total over both calls: none for the refused text and exactly one for the accepted one.
  EXPECT_EQ(reads, 1);
}

// Depends on the real clock, so the two dates are chosen far from each other: the host's time only
// has to lie between 2000 and the end of 9999.
TEST(IsExpiredTest, SystemClock) {
  EXPECT_TRUE(IsExpired("2000-01-01T00:00:00Z", SystemClock()));
  EXPECT_FALSE(IsExpired("9999-12-31T23:59:59Z", SystemClock()));
}

TEST(Rfc3339TimestampTest, LongTexts) {
  // 8388608 characters, so work that grew with the square of the length would show as a very slow
  // test.
  const size_t size = 8 << 20;
  const auto many_digits =
      Rfc3339Timestamp::Parse("2000-01-01T00:00:00." + std::string(size, '9') + "Z");
  ASSERT_TRUE(many_digits.ok());
  // Rounding the dropped nines would have carried into the next second; cutting them leaves the
  // largest nanosecond value.
  EXPECT_EQ(many_digits->nanoseconds(), 999999999);
  // The message names the reason without quoting the text, so it stays short even for input of
  // this size.
  EXPECT_EQ(
      Rfc3339Timestamp::Parse("2000-01-01T00:00:00Z" + std::string(size, 'Z')).error().Message(),
      "invalid RFC 3339 timestamp: extra text after the offset");
  // All digits, so the text fails on the shape of the date, where a hyphen must follow the fourth
  // digit.
  EXPECT_EQ(Rfc3339Timestamp::Parse(std::string(size, '2')).error().Message(),
            "invalid RFC 3339 timestamp: date must be written YYYY-MM-DD");
}

}  // namespace
}  // namespace provider
