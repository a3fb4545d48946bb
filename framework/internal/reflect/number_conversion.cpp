#include "framework/internal/reflect/number_conversion.h"

#include <cmath>

namespace reflect {

using Accuracy = ovtypes::Number::Accuracy;

std::optional<int64_t> ExactInt64(const ovtypes::Number& number) {
  if (!number.IsInteger()) return std::nullopt;
  const auto converted = number.ToInt64();
  if (converted.accuracy != Accuracy::kExact) return std::nullopt;
  return converted.value;
}

std::optional<uint64_t> ExactUint64(const ovtypes::Number& number) {
  if (!number.IsInteger()) return std::nullopt;
  const auto converted = number.ToUint64();
  if (converted.accuracy != Accuracy::kExact) return std::nullopt;
  return converted.value;
}

std::optional<double> ExactDouble(const ovtypes::Number& number) {
  const double nearest = number.ToDouble().value;
  // Compare the digits and their decimal exponent rather than the plain texts:
  // same answer, but a huge exponent (1e600000000) would spell out that many
  // zeros.
  if (number.ShortestDecimalDigits() !=
      ovtypes::Number::FromDouble(nearest).ShortestDecimalDigits()) {
    return std::nullopt;
  }
  return nearest;
}

std::optional<float> ExactFloat(const ovtypes::Number& number) {
  if (!ExactDouble(number)) return std::nullopt;
  const float nearest = number.ToFloat().value;
  if (nearest == 0 && !number.IsZero()) return std::nullopt;
  if (std::isinf(nearest) && !number.IsInf()) return std::nullopt;
  return nearest;
}

}  // namespace reflect
