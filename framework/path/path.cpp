/*
 * Builds, compares and prints attribute paths. The At... operations wrap their argument in a step
 * and go through WithStep, which appends to a copy, while comparing and printing a single step is
 * left to PathStep.
 */
#include "framework/path/path.h"

namespace path {

Path Path::Root(std::string name) { return Path().AtName(std::move(name)); }

Path Path::WithStep(PathStep step) const {
  PathSteps steps = steps_;
  steps.push_back(std::move(step));
  return Path(std::move(steps));
}

Path Path::AtName(std::string name) const {
  return WithStep(PathStepAttributeName{std::move(name)});
}
// List and tuple positions share one step type, so AtListIndex(2) and AtTupleIndex(2) give equal
// paths.
Path Path::AtListIndex(int64_t index) const { return WithStep(PathStepElementKeyInt{index}); }
Path Path::AtTupleIndex(int64_t index) const { return WithStep(PathStepElementKeyInt{index}); }
Path Path::AtMapKey(std::string key) const {
  return WithStep(PathStepElementKeyString{std::move(key)});
}
Path Path::AtSetValue(attr::AnyValue value) const {
  return WithStep(PathStepElementKeyValue{std::move(value)});
}

Path Path::ParentPath() const {
  // An empty list has no end() - 1 to stop at.
  if (steps_.empty()) return Path();
  return Path(PathSteps(steps_.begin(), steps_.end() - 1));
}

bool Path::Equal(const Path& other) const {
  // Equal lengths are what make indexing the other path below valid.
  if (steps_.size() != other.steps_.size()) return false;
  for (size_t i = 0; i < steps_.size(); ++i) {
    if (!steps_[i].Equal(other.steps_[i])) return false;
  }
  return true;
}

std::string Path::String() const {
  std::string out;
  for (size_t i = 0; i < steps_.size(); ++i) {
    // The steps items, 0 and name give "items", then "[0]", then ".name".
    if (i > 0 && steps_[i].As<PathStepAttributeName>() != nullptr) out += '.';
    out += steps_[i].String();
  }
  return out;
}

}  // namespace path
