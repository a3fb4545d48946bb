/*
 * Gives a single difference its text form and its equality, with an absent side handled as a state
 * of its own beside null and unknown values.
 */
#include "protocol/ovtypes/value_diff.h"

namespace ovtypes {
namespace {

std::string SideText(const std::optional<Value>& value) {
  return value ? value->String() : "{no value set}";
}

bool SidesEqual(const std::optional<Value>& a, const std::optional<Value>& b) {
  // With a side missing, the answer is true just when both are missing; past this line both can be
  // dereferenced.
  if (!a || !b) return !a && !b;
  return a->Equal(*b);
}

}  // namespace

std::string ValueDiff::String() const {
  return Path.String() + ": value1: " + SideText(Value1) + ", value2: " + SideText(Value2);
}

bool ValueDiff::Equal(const ValueDiff& other) const {
  return Path.Equal(other.Path) && SidesEqual(Value1, other.Value1) &&
         SidesEqual(Value2, other.Value2);
}

}  // namespace ovtypes
