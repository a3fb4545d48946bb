// The Int64 extension contracts: a Int64Valuable is a framework value that
// can give its Int64Value, a Int64Typable a framework type that can build its
// value from a Int64Value, and Int64ValuableWithSemanticEquals a value that
// offers a second, looser equality. Custom types wrap the base classes through
// them; all are found with dynamic_cast on attr::Value / attr::Type.
#pragma once

#include <utility>

#include "common/context.h"
#include "framework/attr/value.h"
#include "framework/diag/diagnostics.h"

namespace basetypes {

class Int64Value;

class Int64Valuable {
 public:
  virtual ~Int64Valuable() = default;
  virtual std::pair<Int64Value, diag::Diagnostics> ToInt64Value(
      const zestor::Context& ctx) const = 0;
};

class Int64ValuableWithSemanticEquals {
 public:
  virtual ~Int64ValuableWithSemanticEquals() = default;
  virtual std::pair<bool, diag::Diagnostics> Int64SemanticEquals(
      const zestor::Context& ctx, const attr::Value& other) const = 0;
};

class Int64Typable {
 public:
  virtual ~Int64Typable() = default;
  // A value of this type (a Int64Valuable) built from `value`.
  virtual std::pair<attr::AnyValue, diag::Diagnostics> ValueFromInt64(
      const zestor::Context& ctx, const Int64Value& value) const = 0;
};

}  // namespace basetypes
