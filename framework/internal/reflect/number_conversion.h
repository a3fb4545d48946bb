// Storing an arbitrary-precision number into a native numeric kind without
// losing anything the kind could hold: integers must be exact and in range;
// a 64-bit float must print the same shortest decimal as the number; a
// 32-bit float must also neither underflow to zero nor overflow.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "framework/internal/reflect/target_kind.h"
#include "protocol/ovtypes/number.h"

namespace reflect {

// The number as an integer of that kind when it is an exact integer in range.
std::optional<int64_t> ExactInt64(const ovtypes::Number& number);
std::optional<uint64_t> ExactUint64(const ovtypes::Number& number);
// The nearest double, when its shortest decimal equals the number's own
// (at the number's precision). Infinities pass.
std::optional<double> ExactDouble(const ovtypes::Number& number);
// ExactDouble's check, then the nearest float unless a non-zero number became
// zero or a finite number became an infinity.
std::optional<float> ExactFloat(const ovtypes::Number& number);

// The number stored in T (a signed or unsigned integer kind, float or
// double), or none when T cannot hold it.
template <typename T>
std::optional<T> NumberToNative(const ovtypes::Number& number) {
  if constexpr (kIsSignedInteger<T>) {
    const std::optional<int64_t> n = ExactInt64(number);
    if (!n || *n < std::numeric_limits<T>::min() || *n > std::numeric_limits<T>::max()) {
      return std::nullopt;
    }
    return static_cast<T>(*n);
  } else if constexpr (kIsUnsignedInteger<T>) {
    const std::optional<uint64_t> n = ExactUint64(number);
    if (!n || *n > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(*n);
  } else if constexpr (std::is_same_v<T, double>) {
    return ExactDouble(number);
  } else {
    static_assert(std::is_same_v<T, float>, "NumberToNative needs a numeric kind");
    return ExactFloat(number);
  }
}

}  // namespace reflect
