/*
 * Appends numbers to a caller's string as JSON text, formatting each one with std::to_chars into a
 * stack buffer sized for its longest result.
 */
#include "logging/json_writer.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace logging {

void AppendJSONInt(std::string& out, int64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

void AppendJSONUint(std::string& out, uint64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

bool AppendJSONFloat(std::string& out, double value) {
  if (!std::isfinite(value)) return false;
  char buf[64];
  const double magnitude = std::fabs(value);
  // Zero needs its own test because it lies below 1e-6 and would otherwise get an exponent.
  if (magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    out.append(buf, r.ptr);
    return true;
  }
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  // Exponents are written without padding zeros: 1e-07 becomes 1e-7.
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  const size_t e = s.find('e');
  // The exponent sign is written even when positive, so e + 2 is where the digits start: "1e+21"
  // splits into "1e+" and "21".
  out.append(s.substr(0, e + 2));  // mantissa, "e" and the sign
  std::string_view digits = s.substr(e + 2);
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  out.append(digits);
  return true;
}

}  // namespace logging
