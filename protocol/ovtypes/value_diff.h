// ValueDiff: one difference found by Value::Diff, at Path, between Value1 (of
// the receiver) and Value2 (of the other value); a side without a value at
// that path is absent.
#pragma once

#include <optional>
#include <string>

#include "protocol/ovtypes/attribute_path.h"
#include "protocol/ovtypes/value.h"

namespace ovtypes {

struct ValueDiff {
  AttributePath Path;
  std::optional<Value> Value1;
  std::optional<Value> Value2;

  // "<path>: value1: <text>, value2: <text>", "{no value set}" for an absent side.
  std::string String() const;
  // Equal paths, and each side absent on both or Equal on both.
  bool Equal(const ValueDiff& other) const;
};

}  // namespace ovtypes
