/*
 * Compares and prints a step by visiting the variant that holds it. Each visitor picks its branch
 * at compile time, because the four kinds have differently named members.
 */
#include "protocol/ovtypes/attribute_path_step.h"

#include <type_traits>

namespace ovtypes {

bool AttributePathStep::Equal(const AttributePathStep& other) const {
  // Must come first: std::get below throws if the other step holds a different kind. It also keeps
  // AttributeName("a") and ElementKeyString("a") apart.
  if (step_.index() != other.step_.index()) return false;
  return std::visit(
      [&](const auto& mine) {
        using T = std::decay_t<decltype(mine)>;
        const T& theirs = std::get<T>(other.step_);
        if constexpr (std::is_same_v<T, AttributeName>) {
          return mine.name == theirs.name;
        } else if constexpr (std::is_same_v<T, ElementKeyString>) {
          return mine.key == theirs.key;
        } else if constexpr (std::is_same_v<T, ElementKeyInt>) {
          return mine.index == theirs.index;
        } else {
          // The last branch takes whatever kind is left, now ElementKeyValue; a fifth kind would
          // land here too.
          return mine.value.Equal(theirs.value);
        }
      },
      step_);
}

std::string AttributePathStep::String() const {
  return std::visit(
      [](const auto& step) {
        using T = std::decay_t<decltype(step)>;
        if constexpr (std::is_same_v<T, AttributeName>) {
          return "AttributeName(\"" + step.name + "\")";
        } else if constexpr (std::is_same_v<T, ElementKeyString>) {
          return "ElementKeyString(\"" + step.key + "\")";
        } else if constexpr (std::is_same_v<T, ElementKeyInt>) {
          return "ElementKeyInt(" + std::to_string(step.index) + ")";
        } else {
          return "ElementKeyValue(" + step.value.String() + ")";
        }
      },
      step_);
}

const char* AttributePathStep::TypeName() const {
  // The numbers follow the order of the alternatives in Variant, so reordering them there means
  // changing these cases as well.
  switch (step_.index()) {
    case 0:
      return "ovtypes.AttributeName";
    case 1:
      return "ovtypes.ElementKeyString";
    case 2:
      return "ovtypes.ElementKeyInt";
    default:
      return "ovtypes.ElementKeyValue";
  }
}

}  // namespace ovtypes
