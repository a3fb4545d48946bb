// The Number extension contracts: a NumberValuable is a framework value that
// can give its NumberValue, a NumberTypable a framework type that can build its
// value from a NumberValue, and NumberValuableWithSemanticEquals a value that
// offers a second, looser equality. Custom types wrap the base classes through
// them; all are found with dynamic_cast on attr::Value / attr::Type.
#pragma once

#include <utility>

#include "common/context.h"
#include "framework/attr/value.h"
#include "framework/diag/diagnostics.h"

namespace basetypes {

class NumberValue;

class NumberValuable {
 public:
  virtual ~NumberValuable() = default;
  virtual std::pair<NumberValue, diag::Diagnostics> ToNumberValue(
      const zestor::Context& ctx) const = 0;
};

class NumberValuableWithSemanticEquals {
 public:
  virtual ~NumberValuableWithSemanticEquals() = default;
  virtual std::pair<bool, diag::Diagnostics> NumberSemanticEquals(
      const zestor::Context& ctx, const attr::Value& other) const = 0;
};

class NumberTypable {
 public:
  virtual ~NumberTypable() = default;
  // A value of this type (a NumberValuable) built from `value`.
  virtual std::pair<attr::AnyValue, diag::Diagnostics> ValueFromNumber(
      const zestor::Context& ctx, const NumberValue& value) const = 0;
};

}  // namespace basetypes
