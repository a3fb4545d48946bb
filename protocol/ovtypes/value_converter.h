// ValueConverter: a native target that fills itself from a wire value.
// Value::As hands such targets the value whatever its state.
#pragma once

#include "common/error.h"

namespace ovtypes {

class Value;

class ValueConverter {
 public:
  virtual ~ValueConverter() = default;
  virtual zestor::Error FromOrvane5Value(const Value& value) = 0;
};

}  // namespace ovtypes
