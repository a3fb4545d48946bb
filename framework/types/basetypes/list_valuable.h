// The List extension contracts: a ListValuable is a framework value that
// can give its ListValue, a ListTypable a framework type that can build its
// value from a ListValue, and ListValuableWithSemanticEquals a value that
// offers a second, looser equality. Custom types wrap the base classes through
// them; all are found with dynamic_cast on attr::Value / attr::Type.
#pragma once

#include <utility>

#include "common/context.h"
#include "framework/attr/value.h"
#include "framework/diag/diagnostics.h"

namespace basetypes {

class ListValue;

class ListValuable {
 public:
  virtual ~ListValuable() = default;
  virtual std::pair<ListValue, diag::Diagnostics> ToListValue(const zestor::Context& ctx) const = 0;
};

class ListValuableWithSemanticEquals {
 public:
  virtual ~ListValuableWithSemanticEquals() = default;
  virtual std::pair<bool, diag::Diagnostics> ListSemanticEquals(const zestor::Context& ctx,
                                                                const attr::Value& other) const = 0;
};

class ListTypable {
 public:
  virtual ~ListTypable() = default;
  // A value of this type (a ListValuable) built from `value`.
  virtual std::pair<attr::AnyValue, diag::Diagnostics> ValueFromList(
      const zestor::Context& ctx, const ListValue& value) const = 0;
};

}  // namespace basetypes
