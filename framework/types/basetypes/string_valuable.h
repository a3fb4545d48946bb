// The String extension contracts: a StringValuable is a framework value that
// can give its StringValue, a StringTypable a framework type that can build its
// value from a StringValue, and StringValuableWithSemanticEquals a value that
// offers a second, looser equality. Custom types wrap the base classes through
// them; all are found with dynamic_cast on attr::Value / attr::Type.
#pragma once

#include <utility>

#include "common/context.h"
#include "framework/attr/value.h"
#include "framework/diag/diagnostics.h"

namespace basetypes {

class StringValue;

class StringValuable {
 public:
  virtual ~StringValuable() = default;
  virtual std::pair<StringValue, diag::Diagnostics> ToStringValue(
      const zestor::Context& ctx) const = 0;
};

class StringValuableWithSemanticEquals {
 public:
  virtual ~StringValuableWithSemanticEquals() = default;
  virtual std::pair<bool, diag::Diagnostics> StringSemanticEquals(
      const zestor::Context& ctx, const attr::Value& other) const = 0;
};

class StringTypable {
 public:
  virtual ~StringTypable() = default;
  // A value of this type (a StringValuable) built from `value`.
  virtual std::pair<attr::AnyValue, diag::Diagnostics> ValueFromString(
      const zestor::Context& ctx, const StringValue& value) const = 0;
};

}  // namespace basetypes
