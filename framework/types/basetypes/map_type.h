// MapType: the framework type of MapValue, with one element type. Its wire
// type is ovtypes.Map of the element's wire type. Without an element type it
// uses the missing-type placeholder and equals no type, itself included.
#pragma once

#include <string>
#include <utility>

#include "framework/attr/type.h"
#include "framework/attr/type_with_element_type.h"
#include "framework/attr/xattr/type_with_validate.h"
#include "framework/types/basetypes/map_valuable.h"
#include "framework/types/basetypes/map_value.h"

namespace basetypes {

class MapType final : public attr::Type,
                      public attr::TypeWithElementType,
                      public MapTypable,
                      public xattr::TypeWithValidate {
 public:
  // No element type.
  MapType() = default;
  // Note: MapType(MapType(x)) is a copy of MapType(x); a map of maps wraps the
  // inner type first: MapType(attr::AnyType(MapType(StringType()))).
  explicit MapType(attr::AnyType elem_type) : elem_type_(std::move(elem_type)) {}

  // Accepts ElementKeyString steps only and returns the element type.
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep& step) const override;
  // A MapType whose element type equals this one's (both present).
  bool Equal(const attr::Type& other) const override;
  // "types.MapType[" + element type + "]".
  std::string String() const override;
  ovtypes::Type OrvaneType(const zestor::Context& ctx) const override;
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override;
  attr::AnyValue ValueType(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.MapType"; }
  std::pair<attr::AnyValue, diag::Diagnostics> ValueFromMap(const zestor::Context& ctx,
                                                            const MapValue& value) const override;
  diag::Diagnostics Validate(const zestor::Context& ctx, const ovtypes::Value& value,
                             const path::Path& path) const override;

  // The element type, or the missing-type placeholder when none was given.
  attr::AnyType ElementType() const override;
  attr::AnyType WithElementType(attr::AnyType element_type) const override;

  // The element type as given (may be absent).
  const attr::AnyType& ElemType() const { return elem_type_; }

 private:
  attr::AnyType elem_type_;
};

}  // namespace basetypes
