// PathStep: one step of a framework attribute path. A closed set of four
// kinds:
//   PathStepAttributeName     an object attribute       name
//   PathStepElementKeyInt     a list or tuple element   [3]
//   PathStepElementKeyString  a map element by key      ["k"]
//   PathStepElementKeyValue   a set element             [Value(<value text>)]
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "framework/attr/any_value.h"

namespace path {

struct PathStepAttributeName {
  std::string name;
};

struct PathStepElementKeyInt {
  int64_t index = 0;
};

struct PathStepElementKeyString {
  std::string key;
};

struct PathStepElementKeyValue {
  attr::AnyValue value;
};

class PathStep {
 public:
  using Variant = std::variant<PathStepAttributeName, PathStepElementKeyInt,
                               PathStepElementKeyString, PathStepElementKeyValue>;

  PathStep(PathStepAttributeName step) : step_(std::move(step)) {}     // NOLINT
  PathStep(PathStepElementKeyInt step) : step_(step) {}                // NOLINT
  PathStep(PathStepElementKeyString step) : step_(std::move(step)) {}  // NOLINT
  PathStep(PathStepElementKeyValue step) : step_(std::move(step)) {}   // NOLINT

  // The step as T, or null when it is of another kind.
  template <typename T>
  const T* As() const {
    return std::get_if<T>(&step_);
  }
  const Variant& variant() const { return step_; }

  // Same kind and equal payload: names and keys byte for byte, indexes
  // numerically, set elements by attr::Value::Equal (two absent values are
  // equal).
  bool Equal(const PathStep& other) const;
  // The step's own text: the bare name, "[3]", "[\"k\"]" (key quoted with
  // escapes), "[Value(<text>)]". Path::String adds the "." between names.
  std::string String() const;

 private:
  Variant step_;
};

using PathSteps = std::vector<PathStep>;

}  // namespace path
