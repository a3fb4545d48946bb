// The Float64 extension contracts: a Float64Valuable is a framework value that
// can give its Float64Value, a Float64Typable a framework type that can build its
// value from a Float64Value, and Float64ValuableWithSemanticEquals a value that
// offers a second, looser equality. Custom types wrap the base classes through
// them; all are found with dynamic_cast on attr::Value / attr::Type.
#pragma once

#include <utility>

#include "common/context.h"
#include "framework/attr/value.h"
#include "framework/diag/diagnostics.h"

namespace basetypes {

class Float64Value;

class Float64Valuable {
 public:
  virtual ~Float64Valuable() = default;
  virtual std::pair<Float64Value, diag::Diagnostics> ToFloat64Value(
      const zestor::Context& ctx) const = 0;
};

class Float64ValuableWithSemanticEquals {
 public:
  virtual ~Float64ValuableWithSemanticEquals() = default;
  virtual std::pair<bool, diag::Diagnostics> Float64SemanticEquals(
      const zestor::Context& ctx, const attr::Value& other) const = 0;
};

class Float64Typable {
 public:
  virtual ~Float64Typable() = default;
  // A value of this type (a Float64Valuable) built from `value`.
  virtual std::pair<attr::AnyValue, diag::Diagnostics> ValueFromFloat64(
      const zestor::Context& ctx, const Float64Value& value) const = 0;
};

}  // namespace basetypes
