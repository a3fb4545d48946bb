// The Bool extension contracts: a BoolValuable is a framework value that
// can give its BoolValue, a BoolTypable a framework type that can build its
// value from a BoolValue, and BoolValuableWithSemanticEquals a value that
// offers a second, looser equality. Custom types wrap the base classes through
// them; all are found with dynamic_cast on attr::Value / attr::Type.
#pragma once

#include <utility>

#include "common/context.h"
#include "framework/attr/value.h"
#include "framework/diag/diagnostics.h"

namespace basetypes {

class BoolValue;

class BoolValuable {
 public:
  virtual ~BoolValuable() = default;
  virtual std::pair<BoolValue, diag::Diagnostics> ToBoolValue(const zestor::Context& ctx) const = 0;
};

class BoolValuableWithSemanticEquals {
 public:
  virtual ~BoolValuableWithSemanticEquals() = default;
  virtual std::pair<bool, diag::Diagnostics> BoolSemanticEquals(const zestor::Context& ctx,
                                                                const attr::Value& other) const = 0;
};

class BoolTypable {
 public:
  virtual ~BoolTypable() = default;
  // A value of this type (a BoolValuable) built from `value`.
  virtual std::pair<attr::AnyValue, diag::Diagnostics> ValueFromBool(
      const zestor::Context& ctx, const BoolValue& value) const = 0;
};

}  // namespace basetypes
