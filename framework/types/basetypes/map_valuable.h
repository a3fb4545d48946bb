// The Map extension contracts: a MapValuable is a framework value that
// can give its MapValue, a MapTypable a framework type that can build its
// value from a MapValue, and MapValuableWithSemanticEquals a value that
// offers a second, looser equality. Custom types wrap the base classes through
// them; all are found with dynamic_cast on attr::Value / attr::Type.
#pragma once

#include <utility>

#include "common/context.h"
#include "framework/attr/value.h"
#include "framework/diag/diagnostics.h"

namespace basetypes {

class MapValue;

class MapValuable {
 public:
  virtual ~MapValuable() = default;
  virtual std::pair<MapValue, diag::Diagnostics> ToMapValue(const zestor::Context& ctx) const = 0;
};

class MapValuableWithSemanticEquals {
 public:
  virtual ~MapValuableWithSemanticEquals() = default;
  virtual std::pair<bool, diag::Diagnostics> MapSemanticEquals(const zestor::Context& ctx,
                                                               const attr::Value& other) const = 0;
};

class MapTypable {
 public:
  virtual ~MapTypable() = default;
  // A value of this type (a MapValuable) built from `value`.
  virtual std::pair<attr::AnyValue, diag::Diagnostics> ValueFromMap(
      const zestor::Context& ctx, const MapValue& value) const = 0;
};

}  // namespace basetypes
