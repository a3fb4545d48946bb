// The Int32 extension contracts: a Int32Valuable is a framework value that
// can give its Int32Value, a Int32Typable a framework type that can build its
// value from a Int32Value, and Int32ValuableWithSemanticEquals a value that
// offers a second, looser equality. Custom types wrap the base classes through
// them; all are found with dynamic_cast on attr::Value / attr::Type.
#pragma once

#include <utility>

#include "common/context.h"
#include "framework/attr/value.h"
#include "framework/diag/diagnostics.h"

namespace basetypes {

class Int32Value;

class Int32Valuable {
 public:
  virtual ~Int32Valuable() = default;
  virtual std::pair<Int32Value, diag::Diagnostics> ToInt32Value(
      const zestor::Context& ctx) const = 0;
};

class Int32ValuableWithSemanticEquals {
 public:
  virtual ~Int32ValuableWithSemanticEquals() = default;
  virtual std::pair<bool, diag::Diagnostics> Int32SemanticEquals(
      const zestor::Context& ctx, const attr::Value& other) const = 0;
};

class Int32Typable {
 public:
  virtual ~Int32Typable() = default;
  // A value of this type (a Int32Valuable) built from `value`.
  virtual std::pair<attr::AnyValue, diag::Diagnostics> ValueFromInt32(
      const zestor::Context& ctx, const Int32Value& value) const = 0;
};

}  // namespace basetypes
