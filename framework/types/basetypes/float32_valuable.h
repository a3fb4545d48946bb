// The Float32 extension contracts: a Float32Valuable is a framework value that
// can give its Float32Value, a Float32Typable a framework type that can build its
// value from a Float32Value, and Float32ValuableWithSemanticEquals a value that
// offers a second, looser equality. Custom types wrap the base classes through
// them; all are found with dynamic_cast on attr::Value / attr::Type.
#pragma once

#include <utility>

#include "common/context.h"
#include "framework/attr/value.h"
#include "framework/diag/diagnostics.h"

namespace basetypes {

class Float32Value;

class Float32Valuable {
 public:
  virtual ~Float32Valuable() = default;
  virtual std::pair<Float32Value, diag::Diagnostics> ToFloat32Value(
      const zestor::Context& ctx) const = 0;
};

class Float32ValuableWithSemanticEquals {
 public:
  virtual ~Float32ValuableWithSemanticEquals() = default;
  virtual std::pair<bool, diag::Diagnostics> Float32SemanticEquals(
      const zestor::Context& ctx, const attr::Value& other) const = 0;
};

class Float32Typable {
 public:
  virtual ~Float32Typable() = default;
  // A value of this type (a Float32Valuable) built from `value`.
  virtual std::pair<attr::AnyValue, diag::Diagnostics> ValueFromFloat32(
      const zestor::Context& ctx, const Float32Value& value) const = 0;
};

}  // namespace basetypes
