// ListType: the framework type of ListValue, with one element type. Its wire
// type is ovtypes.List of the element's wire type. Without an element type it
// uses the missing-type placeholder and equals no type, itself included.
#pragma once

#include <string>
#include <utility>

#include "framework/attr/type.h"
#include "framework/attr/type_with_element_type.h"
#include "framework/attr/xattr/type_with_validate.h"
#include "framework/types/basetypes/list_valuable.h"
#include "framework/types/basetypes/list_value.h"

namespace basetypes {

class ListType final : public attr::Type,
                       public attr::TypeWithElementType,
                       public ListTypable,
                       public xattr::TypeWithValidate {
 public:
  // No element type.
  ListType() = default;
  // Note: ListType(ListType(x)) is a copy of ListType(x); a list of lists wraps the
  // inner type first: ListType(attr::AnyType(ListType(StringType()))).
  explicit ListType(attr::AnyType elem_type) : elem_type_(std::move(elem_type)) {}

  // Accepts ElementKeyInt steps only and returns the element type.
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep& step) const override;
  // A ListType whose element type equals this one's (both present).
  bool Equal(const attr::Type& other) const override;
  // "types.ListType[" + element type + "]".
  std::string String() const override;
  ovtypes::Type OrvaneType(const zestor::Context& ctx) const override;
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override;
  attr::AnyValue ValueType(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.ListType"; }
  std::pair<attr::AnyValue, diag::Diagnostics> ValueFromList(const zestor::Context& ctx,
                                                             const ListValue& value) const override;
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
