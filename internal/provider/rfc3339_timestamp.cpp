/*
 * Reads a date-time from left to right with a Cursor, turns it into seconds since the Unix epoch
 * plus nanoseconds, and compares that instant with a clock. Parse checks the shape of the whole
 * text first and the ranges of the numbers after that, so a text with both kinds of fault is
 * reported for its shape. IsExpired combines Parse, Before and an injected Clock.
 */
#include "internal/provider/rfc3339_timestamp.h"

#include <string>
#include <type_traits>

namespace provider {
namespace {

// A reading position in the text; every read checks the bounds first.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  bool PeekDigit() const { return !AtEnd() && IsDigit(text_[pos_]); }
  bool Peek(char c) const { return !AtEnd() && text_[pos_] == c; }

  // Consumes `c` if it comes next.
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++pos_;
    return true;
  }

  // Consumes exactly `count` digits into `value`.
  bool TakeDigits(int count, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
      // Digits already read stay consumed on failure. Parse gives up at the first failed field, so
      // nothing needs to be rewound.
      if (!PeekDigit()) return false;
      value = value * 10 + (text_[pos_++] - '0');
    }
    return true;
  }

  // Consumes one digit, and a second one if it follows.
  bool TakeOneOrTwoDigits(int& value) {
    if (!TakeDigits(1, value)) return false;
    // A third digit is left in place, so in "T001:00" the caller finds "1" where it needs ":" and
    // refuses the text.
    if (PeekDigit()) value = value * 10 + (text_[pos_++] - '0');
    return true;
  }

  // Consumes one or more digits as a fraction of a second in nanoseconds;
  // digits past the ninth are consumed and dropped.
  bool TakeFraction(std::int32_t& nanoseconds) {
    if (!PeekDigit()) return false;
    std::int32_t value = 0;
    int digits = 0;
    for (; PeekDigit(); ++pos_) {
      // Stopping at nine digits keeps the value at 999999999 or less, which fits 32 bits however
      // long the fraction is.
      if (digits < 9) {
        value = value * 10 + (text_[pos_] - '0');
        ++digits;
      }
    }
    // Scales a short fraction up to nanoseconds: ".25" gives 25 after two digits, and seven more
    // factors of ten make 250000000.
    for (; digits < 9; ++digits) value *= 10;
    nanoseconds = value;
    return true;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  std::string_view text_;
  size_t pos_ = 0;
};

zestor::Error Refuse(const char* reason) {
  return zestor::Error::New(std::string("invalid RFC 3339 timestamp: ") + reason);
}

}  // namespace

zestor::Result<Rfc3339Timestamp> Rfc3339Timestamp::Parse(std::string_view text) {
  Cursor in(text);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!in.TakeDigits(4, year) || !in.Take('-') || !in.TakeDigits(2, month) || !in.Take('-') ||
      !in.TakeDigits(2, day)) {
    return Refuse("date must be written YYYY-MM-DD");
  }
  if (!in.Take('T')) return Refuse("missing \"T\" between date and time");
  if (!in.TakeOneOrTwoDigits(hour) || !in.Take(':') || !in.TakeDigits(2, minute) || !in.Take(':') ||
      !in.TakeDigits(2, second)) {
    return Refuse("time must be written HH:MM:SS");
  }
  std::int32_t nanoseconds = 0;
  // A failed Take consumes nothing, so the comma can be tried after the point, and a text without
  // a fraction goes on with zero nanoseconds.
  if (in.Take('.') || in.Take(',')) {
    if (!in.TakeFraction(nanoseconds)) return Refuse("fraction of a second has no digits");
  }
  int offset_sign = 1, offset_hours = 0, offset_minutes = 0;
  if (!in.Take('Z')) {
    if (in.Take('-')) {
      offset_sign = -1;
    } else if (!in.Take('+')) {
      return Refuse("missing \"Z\" or offset");
    }
    if (!in.TakeDigits(2, offset_hours) || !in.Take(':') || !in.TakeDigits(2, offset_minutes)) {
      return Refuse("offset must be written +HH:MM or -HH:MM");
    }
  }
  if (!in.AtEnd()) return Refuse("extra text after the offset");

  // Nothing is validated at construction. Two digits give at most 99, which chrono stores
  // unchanged, so ok() judges the number that was written.
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // date.ok() is also false for a bad month, so the month is tested first to get the right
  // message.
  if (!date.month().ok()) return Refuse("month out of range");
  if (!date.ok()) return Refuse("day out of range");
  if (hour > 23) return Refuse("hour out of range");
  if (minute > 59) return Refuse("minute out of range");
  if (second > 59) return Refuse("second out of range");
  if (offset_hours > 24) return Refuse("offset hour out of range");
  if (offset_minutes > 60) return Refuse("offset minute out of range");

  // The sign covers hours and minutes alike: -01:30 gives -(3600 + 1800) = -5400.
  const std::int32_t offset = offset_sign * (offset_hours * 3600 + offset_minutes * 60);
  // The 64-bit factor matters because later dates pass the 32-bit range. 2000-01-01 is day 10957,
  // and 10957 * 86400 = 946684800.
  const std::int64_t local =
      std::chrono::sys_days(date).time_since_epoch().count() * std::int64_t{86400} + hour * 3600 +
      minute * 60 + second;
  // A zone east of UTC reaches a given local time earlier, hence the subtraction: midnight at
  // +01:00 on that day is 946684800 - 3600.
  return Rfc3339Timestamp(local - offset, nanoseconds, offset);
}

bool Rfc3339Timestamp::Before(std::chrono::system_clock::time_point time) const {
  // Split the clock's count into whole seconds (rounded down) and the
  // nanoseconds after them with integer division: converting the whole
  // seconds back to nanoseconds overflows near the clock's lowest instant.
  static_assert(std::is_same_v<std::chrono::system_clock::duration::period, std::nano>);
  constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
  const std::int64_t ticks = time.time_since_epoch().count();
  std::int64_t whole = ticks / kNanosPerSecond;
  std::int64_t rest = ticks % kNanosPerSecond;
  // Division truncates toward zero, so a negative count needs correcting: -1 tick splits into 0
  // and -1, which becomes second -1 with 999999999 nanoseconds. The rest then has the same range
  // as nanoseconds_.
  if (rest < 0) {
    rest += kNanosPerSecond;
    --whole;
  }
  if (unix_seconds_ != whole) return unix_seconds_ < whole;
  return nanoseconds_ < rest;
}

Clock SystemClock() {
  return [] { return std::chrono::system_clock::now(); };
}

bool IsExpired(std::string_view timestamp, const Clock& clock) {
  const auto parsed = Rfc3339Timestamp::Parse(timestamp);
  // `clock` must hold a callable, since calling an empty std::function throws.
  return parsed.ok() && parsed->Before(clock());
}

}  // namespace provider
