// SetType: the framework type of SetValue, with one element type. Its wire
// type is ovtypes.Set of the element's wire type (see CollectionTypeBase).
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "framework/attr/type.h"
#include "framework/attr/xattr/type_with_validate.h"
#include "framework/types/basetypes/collection_type_base.h"
#include "framework/types/basetypes/set_valuable.h"
#include "framework/types/basetypes/set_value.h"

namespace basetypes {

class SetType final : public CollectionTypeBase<SetType>,
                      public SetTypable,
                      public xattr::TypeWithValidate {
 public:
  using ValueClass = SetValue;
  static constexpr const char* kKind = "Set";

  // No element type.
  SetType() = default;
  // Note: SetType(SetType(x)) is a copy of SetType(x); a set of sets wraps the
  // inner type first: SetType(attr::AnyType(SetType(StringType()))).
  explicit SetType(attr::AnyType elem_type) : CollectionTypeBase(std::move(elem_type)) {}

  std::string TypeName() const override { return "basetypes.SetType"; }
  std::pair<attr::AnyValue, diag::Diagnostics> ValueFromSet(const zestor::Context& ctx,
                                                            const SetValue& value) const override;
  // Also reports duplicates: for each fully known element, one "Duplicate
  // Set Element" error per later equal element, at most
  // kMaxDuplicateFindings in all (the findings are identical texts).
  diag::Diagnostics Validate(const zestor::Context& ctx, const ovtypes::Value& value,
                             const path::Path& path) const override;

  static constexpr size_t kMaxDuplicateFindings = 1000;

  // ElementKeyValue steps reach an element.
  static bool IsElementStep(const ovtypes::AttributePathStep& step);
  static SetValue Null(attr::AnyType element_type);
  static SetValue Unknown(attr::AnyType element_type);
  static std::pair<SetValue, diag::Diagnostics> Known(attr::AnyType element_type,
                                                      SetValue::ElementContainer elements);
};

}  // namespace basetypes
