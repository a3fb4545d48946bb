// Wire values for the tests, built the way the decoders build them.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "protocol/ovtypes/number.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes::testing {

// The number parsed from decimal text (512-bit precision).
inline ovtypes::Number Num(std::string_view text) {
  zestor::Result<ovtypes::Number> n = ovtypes::Number::Parse(text);
  // A literal that does not parse is a mistake in the test itself, so it stops the run instead of
  // handing each caller an error to check.
  if (!n.ok()) zestor::Panic("bad test number: " + std::string(text));
  return *n;
}

// Takes text and not a double: a double would turn 1e-400 into zero and round 9223372036854775807
// up by one, and the range tests would lose their meaning.
inline ovtypes::Value WireNumber(std::string_view text) {
  return ovtypes::NewValue(ovtypes::NumberType(), Num(text));
}
inline ovtypes::Value WireString(std::string text) {
  return ovtypes::NewValue(ovtypes::StringType(), std::move(text));
}
inline ovtypes::Value WireBool(bool b) { return ovtypes::NewValue(ovtypes::BoolType(), b); }
// A null that still carries a type, unlike a default-constructed Value, which has none.
inline ovtypes::Value WireNull(const ovtypes::Type& type) {
  return ovtypes::NewValue(type, nullptr);
}
inline ovtypes::Value WireUnknown(const ovtypes::Type& type) {
  return ovtypes::NewValue(type, ovtypes::UnknownValue);
}
// The element type is passed on its own, so an empty list is fully typed too.
inline ovtypes::Value WireList(const ovtypes::Type& element, std::vector<ovtypes::Value> elements) {
  return ovtypes::NewValue(ovtypes::List(element), std::move(elements));
}
inline ovtypes::Value WireSet(const ovtypes::Type& element, std::vector<ovtypes::Value> elements) {
  return ovtypes::NewValue(ovtypes::Set(element), std::move(elements));
}
inline ovtypes::Value WireMap(const ovtypes::Type& element,
                              std::map<std::string, ovtypes::Value> elements) {
  return ovtypes::NewValue(ovtypes::Map(element), std::move(elements));
}

}  // namespace basetypes::testing
