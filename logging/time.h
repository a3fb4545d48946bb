// A point in time together with the UTC offset of the zone it is shown in.
#pragma once

#include <chrono>
#include <cstdint>

namespace logging {

struct Time {
  std::chrono::system_clock::time_point instant;
  // Offset of the displayed zone east of UTC. Zero is written as "Z".
  std::chrono::seconds utc_offset{0};

  // The system clock, shown in the process's local zone.
  static Time Now();
  // `instant` shown in UTC.
  static Time Utc(std::chrono::system_clock::time_point instant) { return Time{instant, {}}; }
};

}  // namespace logging
