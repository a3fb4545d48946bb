// missingType and missingValue: the placeholders a collection type uses when
// its element type is absent. The type renders as "!!! MISSING TYPE !!!", has
// the wire type DynamicPseudoType and cannot build values; its value renders
// as "!!! MISSING VALUE !!!", is neither null nor unknown and converts to the
// zero wire value.
#pragma once

#include <string>

#include "framework/attr/type.h"
#include "framework/attr/value.h"

namespace basetypes {

class missingType final : public attr::Type {
 public:
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep& step) const override;
  // Equal to another missingType.
  bool Equal(const attr::Type& other) const override;
  std::string String() const override { return "!!! MISSING TYPE !!!"; }
  ovtypes::Type OrvaneType(const zestor::Context& ctx) const override;
  // Always "missing type information; cannot create value".
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override;
  attr::AnyValue ValueType(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.missingType"; }
};

class missingValue final : public attr::Value {
 public:
  // Equal to another missingValue.
  bool Equal(const attr::Value& other) const override;
  bool IsNull() const override { return false; }
  bool IsUnknown() const override { return false; }
  std::string String() const override { return "!!! MISSING VALUE !!!"; }
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context& ctx) const override;
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.missingValue"; }
};

// `type` when present, else missingType.
attr::AnyType TypeOrMissing(const attr::AnyType& type);
// The type of `value` when present, else missingType.
attr::AnyType TypeOfOrMissing(const zestor::Context& ctx, const attr::AnyValue& value);
// Both present and `want` Equal to `got`.
bool TypesEqual(const attr::AnyType& want, const attr::AnyType& got);

}  // namespace basetypes
