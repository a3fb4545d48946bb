// Path: the framework's attribute path, an ordered list of steps. The empty
// path stands for the whole value. Paths are values: the At... operations
// return a new path and leave the receiver unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "framework/attr/any_value.h"
#include "framework/path/path_step.h"

namespace path {

class Path {
 public:
  // The empty path.
  Path() = default;
  explicit Path(PathSteps steps) : steps_(std::move(steps)) {}

  // A path of one attribute step.
  static Path Root(std::string name);
  static Path Empty() { return Path(); }

  const PathSteps& Steps() const { return steps_; }
  bool empty() const { return steps_.empty(); }
  size_t size() const { return steps_.size(); }

  Path AtName(std::string name) const;
  Path AtListIndex(int64_t index) const;
  Path AtTupleIndex(int64_t index) const;
  Path AtMapKey(std::string key) const;
  Path AtSetValue(attr::AnyValue value) const;
  Path WithStep(PathStep step) const;
  // The path without its last step; the empty path for the empty path.
  Path ParentPath() const;

  // Same number of steps, pairwise Equal.
  bool Equal(const Path& other) const;
  // The steps' texts concatenated, with "." before every attribute name that
  // is not the first step: items[0].name, a["k"], [2].x; empty for the empty
  // path.
  std::string String() const;

 private:
  PathSteps steps_;
};

}  // namespace path
