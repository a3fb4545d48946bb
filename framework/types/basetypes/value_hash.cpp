#include "framework/types/basetypes/value_hash.h"

#include <functional>
#include <string>
#include <variant>

namespace basetypes {
namespace {

size_t Mix(size_t seed, size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

size_t EqualityHash(const ovtypes::Value& value) {
  const ovtypes::Value::Storage& payload = value.payload();
  if (std::holds_alternative<std::monostate>(payload)) return 1;
  if (std::holds_alternative<ovtypes::UnknownValueMarker>(payload)) return 2;
  if (const auto* text = std::get_if<std::string>(&payload)) return std::hash<std::string>()(*text);
  if (const auto* boolean = std::get_if<bool>(&payload)) return *boolean ? 3 : 4;
  if (const auto* number = std::get_if<ovtypes::Number>(&payload)) {
    // The exact value's digits at one common precision: equal numbers of any
    // precision agree and different ones differ. The digits and exponent,
    // not the plain text, which for 1e600000000 would be that many zeros.
    if (number->IsZero()) return 7;
    const ovtypes::Number::DecimalDigits digits =
        number->WithPrecision(ovtypes::Number::kParsePrecision).ShortestDecimalDigits();
    size_t seed = std::hash<std::string>()(digits.digits);
    seed = Mix(seed, std::hash<long>()(digits.exponent));
    return Mix(seed, digits.negative ? 8 : 9);
  }
  if (const auto* list = std::get_if<ovtypes::Value::ListPtr>(&payload)) {
    // Sets are equal in any order: combine their elements commutatively.
    const bool unordered = value.Type().IsValid() && value.Type().Kind() == ovtypes::TypeKind::kSet;
    size_t seed = 5;
    for (const ovtypes::Value& element : **list) {
      seed = unordered ? seed + EqualityHash(element) : Mix(seed, EqualityHash(element));
    }
    return seed;
  }
  const auto& map = *std::get<ovtypes::Value::MapPtr>(payload);
  size_t seed = 6;
  for (const auto& [key, element] : map) {
    seed = Mix(Mix(seed, std::hash<std::string>()(key)), EqualityHash(element));
  }
  return seed;
}

}  // namespace basetypes
