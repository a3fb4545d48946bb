#include "framework/path/path_step.h"

#include <type_traits>

#include "common/text.h"
#include "framework/attr/value.h"

namespace path {

bool PathStep::Equal(const PathStep& other) const {
  if (step_.index() != other.step_.index()) return false;
  return std::visit(
      [&other](const auto& step) -> bool {
        using Step = std::decay_t<decltype(step)>;
        const Step& theirs = *other.As<Step>();
        if constexpr (std::is_same_v<Step, PathStepAttributeName>) {
          return step.name == theirs.name;
        } else if constexpr (std::is_same_v<Step, PathStepElementKeyInt>) {
          return step.index == theirs.index;
        } else if constexpr (std::is_same_v<Step, PathStepElementKeyString>) {
          return step.key == theirs.key;
        } else {
          if (!step.value || !theirs.value) return !step.value && !theirs.value;
          return step.value->Equal(*theirs.value);
        }
      },
      step_);
}

std::string PathStep::String() const {
  return std::visit(
      [](const auto& step) -> std::string {
        using Step = std::decay_t<decltype(step)>;
        if constexpr (std::is_same_v<Step, PathStepAttributeName>) {
          return step.name;
        } else if constexpr (std::is_same_v<Step, PathStepElementKeyInt>) {
          return "[" + std::to_string(step.index) + "]";
        } else if constexpr (std::is_same_v<Step, PathStepElementKeyString>) {
          return "[" + zestor::Quote(step.key) + "]";
        } else {
          return "[Value(" + (step.value ? step.value->String() : std::string("<absent>")) + ")]";
        }
      },
      step_);
}

}  // namespace path
