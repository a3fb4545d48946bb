// RFC 3339 date-time texts and the expiry check built on them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "common/result.h"

namespace provider {

// An instant parsed from an RFC 3339 date-time such as 2000-01-01T00:00:00Z or
// 2000-01-01T08:30:00.25+01:00.
class Rfc3339Timestamp {
 public:
  // Accepts YYYY-MM-DD "T" HH:MM:SS, an optional fraction, then "Z" or a signed
  // offset HH:MM. The date must exist (leap years counted), hours 0-23, minutes
  // and seconds 0-59 (no leap second). Beyond the strict grammar it also
  // accepts a "," before the fraction, a one-digit hour, any number of fraction
  // digits (those past the ninth are dropped) and offsets up to 24 hours and 60
  // minutes. It refuses a lower-case "t" or "z", a blank in place of the "T", a
  // missing offset and any trailing text. Runs in time linear in the text's
  // length.
  static zestor::Result<Rfc3339Timestamp> Parse(std::string_view text);

  // Seconds of the instant since 1970-01-01T00:00:00Z, the offset applied.
  std::int64_t unix_seconds() const { return unix_seconds_; }
  // Nanoseconds past unix_seconds(), 0 to 999999999.
  std::int32_t nanoseconds() const { return nanoseconds_; }
  // The written offset from UTC in seconds; positive east of UTC.
  std::int32_t offset_seconds() const { return offset_seconds_; }

  // Whether this instant is strictly before `time`.
  bool Before(std::chrono::system_clock::time_point time) const;

 private:
  Rfc3339Timestamp(std::int64_t unix_seconds, std::int32_t nanoseconds, std::int32_t offset_seconds)
      : unix_seconds_(unix_seconds), nanoseconds_(nanoseconds), offset_seconds_(offset_seconds) {}

  std::int64_t unix_seconds_;
  std::int32_t nanoseconds_;
  std::int32_t offset_seconds_;
};

// The source of the current time; injected so that expiry can be tested.
using Clock = std::function<std::chrono::system_clock::time_point()>;

// A Clock that reads the system clock.
Clock SystemClock();

// True when the text is an RFC 3339 timestamp (as Rfc3339Timestamp::Parse
// accepts) strictly before the time that `clock` reports. Unacceptable text
// gives false; the clock is then not read.
bool IsExpired(std::string_view timestamp, const Clock& clock);

}  // namespace provider
