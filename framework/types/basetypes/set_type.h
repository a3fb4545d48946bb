// SetType: the framework type of SetValue, with one element type. Its wire
// type is ovtypes.Set of the element's wire type. Without an element type it
// uses the missing-type placeholder and equals no type, itself included.
#pragma once

#include <string>
#include <utility>

#include "framework/attr/type.h"
#include "framework/attr/type_with_element_type.h"
#include "framework/attr/xattr/type_with_validate.h"
#include "framework/types/basetypes/set_valuable.h"
#include "framework/types/basetypes/set_value.h"

namespace basetypes {

class SetType final : public attr::Type,
                      public attr::TypeWithElementType,
                      public SetTypable,
                      public xattr::TypeWithValidate {
 public:
  // No element type.
  SetType() = default;
  // Note: SetType(SetType(x)) is a copy of SetType(x); a set of sets wraps the
  // inner type first: SetType(attr::AnyType(SetType(StringType()))).
  explicit SetType(attr::AnyType elem_type) : elem_type_(std::move(elem_type)) {}

  // Accepts ElementKeyValue steps only and returns the element type.
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep& step) const override;
  // A SetType whose element type equals this one's (both present).
  bool Equal(const attr::Type& other) const override;
  // "types.SetType[" + element type + "]".
  std::string String() const override;
  ovtypes::Type OrvaneType(const zestor::Context& ctx) const override;
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override;
  attr::AnyValue ValueType(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.SetType"; }
  std::pair<attr::AnyValue, diag::Diagnostics> ValueFromSet(const zestor::Context& ctx,
                                                            const SetValue& value) const override;
  // Also reports duplicates: for each fully known element, one "Duplicate
  // Set Element" error per later equal element, at most
  // kMaxDuplicateFindings in all (the findings are identical texts).
  diag::Diagnostics Validate(const zestor::Context& ctx, const ovtypes::Value& value,
                             const path::Path& path) const override;

  static constexpr size_t kMaxDuplicateFindings = 1000;

  // The element type, or the missing-type placeholder when none was given.
  attr::AnyType ElementType() const override;
  attr::AnyType WithElementType(attr::AnyType element_type) const override;

  // The element type as given (may be absent).
  const attr::AnyType& ElemType() const { return elem_type_; }

 private:
  attr::AnyType elem_type_;
};

}  // namespace basetypes
