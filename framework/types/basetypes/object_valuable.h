// The Object extension contracts: a ObjectValuable is a framework value that
// can give its ObjectValue, a ObjectTypable a framework type that can build its
// value from a ObjectValue, and ObjectValuableWithSemanticEquals a value that
// offers a second, looser equality. Custom types wrap the base classes through
// them; all are found with dynamic_cast on attr::Value / attr::Type.
#pragma once

#include <utility>

#include "common/context.h"
#include "framework/attr/value.h"
#include "framework/diag/diagnostics.h"

namespace basetypes {

class ObjectValue;

class ObjectValuable {
 public:
  virtual ~ObjectValuable() = default;
  virtual std::pair<ObjectValue, diag::Diagnostics> ToObjectValue(
      const zestor::Context& ctx) const = 0;
};

class ObjectValuableWithSemanticEquals {
 public:
  virtual ~ObjectValuableWithSemanticEquals() = default;
  virtual std::pair<bool, diag::Diagnostics> ObjectSemanticEquals(
      const zestor::Context& ctx, const attr::Value& other) const = 0;
};

class ObjectTypable {
 public:
  virtual ~ObjectTypable() = default;
  // A value of this type (a ObjectValuable) built from `value`.
  virtual std::pair<attr::AnyValue, diag::Diagnostics> ValueFromObject(
      const zestor::Context& ctx, const ObjectValue& value) const = 0;
};

}  // namespace basetypes
