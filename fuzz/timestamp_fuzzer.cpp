// Fuzzes the RFC 3339 parser and the expiry check behind "expired". Whatever
// parses must name the instant its text shows: the C library's gmtime_r,
// given the parsed seconds plus the written offset, must give back the
// text's own date and time fields. Expiry must agree with Before for clocks
// just before, at and just after the instant.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "internal/provider/rfc3339_timestamp.h"

namespace {

// The fields of an accepted text, read by position: YYYY-MM-DDTH[H]:MM:SS.
struct Fields {
  int year, month, day, hour, minute, second;
};

bool ReadFields(std::string_view text, Fields& f) {
  const std::string copy(text.substr(0, 32));
  int consumed = 0;
  return std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &f.year, &f.month, &f.day,
                     &f.hour, &f.minute, &f.second, &consumed) == 6 &&
         consumed > 0;
}

// The nanoseconds of the fraction after the seconds, if any.
int32_t ReadFraction(std::string_view text) {
  const size_t t = text.find('T');
  const size_t mark = text.find_first_of(".,", t);
  if (mark == std::string_view::npos) return 0;
  int32_t value = 0;
  int digits = 0;
  for (size_t i = mark + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (digits < 9) {
      value = value * 10 + (text[i] - '0');
      ++digits;
    }
  }
  for (; digits < 9; ++digits) value *= 10;
  return value;
}

std::chrono::system_clock::time_point At(int64_t seconds, int64_t nanoseconds) {
  using namespace std::chrono;
  return system_clock::time_point(duration_cast<system_clock::duration>(
      std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bool clock_read = false;
  const auto parsed = provider::Rfc3339Timestamp::Parse(text);
  const provider::Clock probe = [&] {
    clock_read = true;
    return std::chrono::system_clock::time_point();
  };
  const bool expired_at_epoch = provider::IsExpired(text, probe);
  if (!parsed.ok()) {
    // Unacceptable text is never expired, and the clock is not read.
    if (expired_at_epoch || clock_read || parsed.error().Message().empty()) __builtin_trap();
    return 0;
  }
  if (expired_at_epoch != parsed->Before(std::chrono::system_clock::time_point())) __builtin_trap();

  const int64_t seconds = parsed->unix_seconds();
  const int32_t nanoseconds = parsed->nanoseconds();
  if (nanoseconds < 0 || nanoseconds > 999999999) __builtin_trap();
  if (parsed->offset_seconds() < -(24 * 3600 + 3600) || parsed->offset_seconds() > 24 * 3600 + 3600)
    __builtin_trap();
  if (nanoseconds != ReadFraction(text)) __builtin_trap();

  Fields want{};
  if (!ReadFields(text, want)) __builtin_trap();
  const time_t local = static_cast<time_t>(seconds + parsed->offset_seconds());
  std::tm got{};
  if (gmtime_r(&local, &got) == nullptr) __builtin_trap();
  if (got.tm_year + 1900 != want.year || got.tm_mon + 1 != want.month || got.tm_mday != want.day ||
      got.tm_hour != want.hour || got.tm_min != want.minute || got.tm_sec != want.second) {
    __builtin_trap();
  }

  // The system clock holds about 292 years either side of 1970 in
  // nanoseconds; compare against clocks near the instant only inside that.
  constexpr int64_t kClockRange = int64_t{9'000'000'000};
  if (seconds > -kClockRange && seconds < kClockRange) {
    if (parsed->Before(At(seconds, nanoseconds))) __builtin_trap();
    if (!parsed->Before(At(seconds, nanoseconds + 1))) __builtin_trap();
    if (parsed->Before(At(seconds, nanoseconds - 1))) __builtin_trap();
    const provider::Clock after = [&] { return At(seconds + 1, nanoseconds); };
    if (!provider::IsExpired(text, after)) __builtin_trap();
  }
  // The clock's own ends, where the instant lies inside them.
  if (seconds > -kClockRange && parsed->Before(std::chrono::system_clock::time_point::min()))
    __builtin_trap();
  if (seconds < kClockRange && !parsed->Before(std::chrono::system_clock::time_point::max()))
    __builtin_trap();
  return 0;
}
