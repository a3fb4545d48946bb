// Date layouts written with the reference time Mon Jan 2 15:04:05 MST 2006:
// each element of the reference time in the layout stands for that element of
// the time being written ("2006" the year, "01" the month, ".000" three
// fraction digits, "Z07:00" the zone as "Z" or +hh:mm, ...). Everything else
// is copied as is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "logging/time.h"

namespace logging {

class TimeLayout {
 public:
  // Line records: 2026-01-02T15:04:05.000Z or ...000+0100.
  static constexpr std::string_view kLine = "2006-01-02T15:04:05.000Z0700";
  // JSON records: microseconds and the zone as Z or +01:00.
  static constexpr std::string_view kJSON = "2006-01-02T15:04:05.000000Z07:00";
  // Time values in fields: nanoseconds with trailing zeros removed.
  static constexpr std::string_view kRFC3339Nano = "2006-01-02T15:04:05.999999999Z07:00";

  TimeLayout() = default;
  explicit TimeLayout(std::string_view layout);

  void Append(std::string& out, const Time& time) const;

 private:
  enum class Element : uint8_t {
    kLiteral,
    kLongMonth,              // January
    kMonth,                  // Jan
    kNumMonth,               // 1
    kZeroMonth,              // 01
    kLongWeekDay,            // Monday
    kWeekDay,                // Mon
    kDay,                    // 2
    kUnderDay,               // _2
    kZeroDay,                // 02
    kYearDay,                // 002
    kHour,                   // 15
    kHour12,                 // 3
    kZeroHour12,             // 03
    kMinute,                 // 4
    kZeroMinute,             // 04
    kSecond,                 // 5
    kZeroSecond,             // 05
    kLongYear,               // 2006
    kYear,                   // 06
    kPM,                     // PM
    kpm,                     // pm
    kTZ,                     // MST
    kISO8601TZ,              // Z0700
    kISO8601SecondsTZ,       // Z070000
    kISO8601ShortTZ,         // Z07
    kISO8601ColonTZ,         // Z07:00
    kISO8601ColonSecondsTZ,  // Z07:00:00
    kNumTZ,                  // -0700
    kNumSecondsTz,           // -070000
    kNumShortTZ,             // -07
    kNumColonTZ,             // -07:00
    kNumColonSecondsTZ,      // -07:00:00
    kFracFixed,              // .000 (digits kept)
    kFracTrimmed,            // .999 (trailing zeros dropped)
  };
  struct Chunk {
    Element element;
    std::string text;  // kLiteral: the text; fractions: the separator
    int digits = 0;    // fractions: number of digits
  };
  struct Broken;
  static Broken Break(const Time& time);
  static void AppendChunk(std::string& out, const Chunk& chunk, const Broken& b);

  std::vector<Chunk> chunks_;
  int fractions_ = 0;
  size_t fraction_ = 0;  // index of the only fraction element, if exactly one
  uint64_t id_ = 0;      // unique per layout, for the per-thread text cache
};

}  // namespace logging
