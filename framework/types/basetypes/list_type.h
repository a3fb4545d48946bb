// ListType: the framework type of ListValue, with one element type. Its wire
// type is ovtypes.List of the element's wire type (see CollectionTypeBase).
#pragma once

#include <string>
#include <utility>

#include "framework/attr/type.h"
#include "framework/attr/xattr/type_with_validate.h"
#include "framework/types/basetypes/collection_type_base.h"
#include "framework/types/basetypes/list_valuable.h"
#include "framework/types/basetypes/list_value.h"

namespace basetypes {

class ListType final : public CollectionTypeBase<ListType>,
                       public ListTypable,
                       public xattr::TypeWithValidate {
 public:
  using ValueClass = ListValue;
  static constexpr const char* kKind = "List";

  // No element type.
  ListType() = default;
  // Note: ListType(ListType(x)) is a copy of ListType(x); a list of lists wraps the
  // inner type first: ListType(attr::AnyType(ListType(StringType()))).
  explicit ListType(attr::AnyType elem_type) : CollectionTypeBase(std::move(elem_type)) {}

  std::string TypeName() const override { return "basetypes.ListType"; }
  std::pair<attr::AnyValue, diag::Diagnostics> ValueFromList(const zestor::Context& ctx,
                                                             const ListValue& value) const override;
  diag::Diagnostics Validate(const zestor::Context& ctx, const ovtypes::Value& value,
                             const path::Path& path) const override;

  // ElementKeyInt steps reach an element.
  static bool IsElementStep(const ovtypes::AttributePathStep& step);
  static ListValue Null(attr::AnyType element_type);
  static ListValue Unknown(attr::AnyType element_type);
  static std::pair<ListValue, diag::Diagnostics> Known(attr::AnyType element_type,
                                                       ListValue::ElementContainer elements);
};

}  // namespace basetypes
