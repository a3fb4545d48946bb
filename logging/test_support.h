// Shared helpers for the logger's tests: a fixed clock and a memory sink.
#pragma once

#include <chrono>
#include <memory>

#include "logging/logger.h"
#include "logging/output.h"
#include "logging/time.h"

namespace logging::testing {

// 2026-03-04T05:06:07.123456789 UTC.
inline std::chrono::system_clock::time_point FixedInstant() {
  using namespace std::chrono;
  return system_clock::time_point(duration_cast<system_clock::duration>(
      sys_days(year(2026) / 3 / 4).time_since_epoch() + hours(5) + minutes(6) + seconds(7) +
      nanoseconds(123456789)));
}

inline TimeFn FixedClock(std::chrono::seconds offset = std::chrono::seconds(0)) {
  return [offset] { return Time{FixedInstant(), offset}; };
}

}  // namespace logging::testing
