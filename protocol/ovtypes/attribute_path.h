// AttributePath: the address of a spot inside a value, as an ordered list of
// steps. The empty path addresses the value itself. Paths are values: the
// With... operations return a new path and leave the receiver unchanged.
//
// Where a path may be absent, it is held as std::optional<AttributePath>; an
// absent path behaves like the empty one everywhere else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "protocol/ovtypes/attribute_path_step.h"

namespace ovtypes {

class AttributePath {
 public:
  AttributePath() = default;
  explicit AttributePath(std::vector<AttributePathStep> steps) : steps_(std::move(steps)) {}

  const std::vector<AttributePathStep>& Steps() const { return steps_; }
  bool empty() const { return steps_.empty(); }
  size_t size() const { return steps_.size(); }

  AttributePath WithAttributeName(std::string name) const;
  AttributePath WithElementKeyString(std::string key) const;
  AttributePath WithElementKeyInt(int64_t index) const;
  AttributePath WithElementKeyValue(Value value) const;
  AttributePath WithStep(AttributePathStep step) const;
  // Absent for the empty path.
  std::optional<AttributePath> WithoutLastStep() const;
  // None for the empty path.
  std::optional<AttributePathStep> LastStep() const;
  std::optional<AttributePathStep> NextStep() const;

  // The same number of steps, pairwise Equal.
  bool Equal(const AttributePath& other) const;
  // The steps' text forms joined by "."; empty for the empty path.
  std::string String() const;

  // `error` as an AttributePathError carrying this path, unless its chain
  // already holds an AttributePathError (the innermost path wins).
  zestor::Error NewError(zestor::Error error) const;
  // NewError of the formatted message.
  zestor::Error NewErrorf(const char* format, ...) const __attribute__((format(printf, 2, 3)));

 private:
  std::vector<AttributePathStep> steps_;
};

// Equal for paths that may be absent: absent equals absent and the empty path.
bool PathsEqual(const std::optional<AttributePath>& a, const std::optional<AttributePath>& b);

}  // namespace ovtypes
