/*
 * Compares and prints one path step, which is an attribute name, an integer key, a string key or a
 * value key. Both operations visit the variant and pick the branch at compile time, with the final
 * else handling the value key, so a further step type would land there unless it gets its own
 * branch.
 */
#include "framework/path/path_step.h"

#include <string>
#include <string_view>
#include <type_traits>

#include "common/text.h"
#include "framework/attr/value.h"

namespace path {

namespace {

// open + inner + close, built by appending: g++ 12 at -O3 wrongly reports an
// overlapping copy (-Wrestrict) for `"literal" + std::string`.
std::string Bracketed(std::string_view open, std::string_view inner, std::string_view close) {
  std::string out;
  // Reserving the full length up front avoids regrowing the string during the appends.
  out.reserve(open.size() + inner.size() + close.size());
  out.append(open).append(inner).append(close);
  return out;
}

}  // namespace

bool PathStep::Equal(const PathStep& other) const {
  // Steps of different kinds are never equal, even for attribute name "a" and string key "a". The
  // check also ensures that other holds the type fetched inside the visitor.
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
          // Two absent values are equal, and an absent one differs from a present one; this
          // returns before either is dereferenced.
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
          return Bracketed("[", std::to_string(step.index), "]");
        } else if constexpr (std::is_same_v<Step, PathStepElementKeyString>) {
          // Quoting keeps the string key "0", printed as ["0"], apart from the integer key 0,
          // printed as [0].
          return Bracketed("[", zestor::Quote(step.key), "]");
        } else {
          return Bracketed("[Value(", step.value ? step.value->String() : std::string("<absent>"),
                           ")]");
        }
      },
      step_);
}

}  // namespace path
