// The Set extension contracts: a SetValuable is a framework value that
// can give its SetValue, a SetTypable a framework type that can build its
// value from a SetValue, and SetValuableWithSemanticEquals a value that
// offers a second, looser equality. Custom types wrap the base classes through
// them; all are found with dynamic_cast on attr::Value / attr::Type.
#pragma once

#include <utility>

#include "common/context.h"
#include "framework/attr/value.h"
#include "framework/diag/diagnostics.h"

namespace basetypes {

class SetValue;

class SetValuable {
 public:
  virtual ~SetValuable() = default;
  virtual std::pair<SetValue, diag::Diagnostics> ToSetValue(const zestor::Context& ctx) const = 0;
};

class SetValuableWithSemanticEquals {
 public:
  virtual ~SetValuableWithSemanticEquals() = default;
  virtual std::pair<bool, diag::Diagnostics> SetSemanticEquals(const zestor::Context& ctx,
                                                               const attr::Value& other) const = 0;
};

class SetTypable {
 public:
  virtual ~SetTypable() = default;
  // A value of this type (a SetValuable) built from `value`.
  virtual std::pair<attr::AnyValue, diag::Diagnostics> ValueFromSet(
      const zestor::Context& ctx, const SetValue& value) const = 0;
};

}  // namespace basetypes
