// The Dynamic extension contracts: a DynamicValuable is a framework value that
// can give its DynamicValue, a DynamicTypable a framework type that can build its
// value from a DynamicValue, and DynamicValuableWithSemanticEquals a value that
// offers a second, looser equality. Custom types wrap the base classes through
// them; all are found with dynamic_cast on attr::Value / attr::Type.
#pragma once

#include <utility>

#include "common/context.h"
#include "framework/attr/value.h"
#include "framework/diag/diagnostics.h"

namespace basetypes {

class DynamicValue;

class DynamicValuable {
 public:
  virtual ~DynamicValuable() = default;
  virtual std::pair<DynamicValue, diag::Diagnostics> ToDynamicValue(
      const zestor::Context& ctx) const = 0;
};

class DynamicValuableWithSemanticEquals {
 public:
  virtual ~DynamicValuableWithSemanticEquals() = default;
  virtual std::pair<bool, diag::Diagnostics> DynamicSemanticEquals(
      const zestor::Context& ctx, const attr::Value& other) const = 0;
};

class DynamicTypable {
 public:
  virtual ~DynamicTypable() = default;
  // A value of this type (a DynamicValuable) built from `value`.
  virtual std::pair<attr::AnyValue, diag::Diagnostics> ValueFromDynamic(
      const zestor::Context& ctx, const DynamicValue& value) const = 0;
};

}  // namespace basetypes
