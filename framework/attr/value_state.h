// ValueState: whether a framework value is null, unknown or known. The zero
// state is null, so the zero value of every value class is its null value.
#pragma once

#include <cstdint>
#include <string>

namespace attr {

enum class ValueState : uint8_t {
  kNull = 0,
  kUnknown = 1,
  kKnown = 2,
};

// "null", "unknown" or "known". Any other number is a programming fault and
// stops the process.
std::string String(ValueState state);

}  // namespace attr
