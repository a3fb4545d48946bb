/*
 * Supplies the list-specific parts of ListType: the path step that reaches an element, the null,
 * unknown and known lists, and wire validation. The static builders forward to the NewList
 * functions, so known lists get their element check in NewListValue. Validate unpacks the wire
 * list, then passes its fully known elements to the element type's validator.
 */
#include "framework/types/basetypes/list_type.h"

#include <vector>

namespace basetypes {

bool ListType::IsElementStep(const ovtypes::AttributePathStep& step) {
  return step.As<ovtypes::ElementKeyInt>() != nullptr;
}

ListValue ListType::Null(attr::AnyType element_type) {
  return NewListNull(std::move(element_type));
}

ListValue ListType::Unknown(attr::AnyType element_type) {
  return NewListUnknown(std::move(element_type));
}

std::pair<ListValue, diag::Diagnostics> ListType::Known(attr::AnyType element_type,
                                                        ListValue::ElementContainer elements) {
  return NewListValue(std::move(element_type), std::move(elements));
}

std::pair<attr::AnyValue, diag::Diagnostics> ListType::ValueFromList(const zestor::Context&,
                                                                     const ListValue& value) const {
  return {value, {}};
}

diag::Diagnostics ListType::Validate(const zestor::Context& ctx, const ovtypes::Value& value,
                                     const path::Path& path) const {
  diag::Diagnostics diags;
  const std::optional<std::vector<ovtypes::Value>> elements = WireCollectionElements(
      value, ovtypes::ListKind(), kKind, "List Type Validation Error", path, diags);
  if (!elements) return diags;
  const auto* validatable = ElementType().As<xattr::TypeWithValidate>();
  // An element type without TypeWithValidate has no checks of its own, so validation ends here.
  if (validatable == nullptr) return diags;
  std::vector<diag::DiagnosticPtr> found;
  for (size_t i = 0; i < elements->size(); ++i) {
    // Skipping leaves the index untouched, so paths keep the wire position: with elements 5,
    // unknown, 7, the last is still validated at index 2.
    if (!(*elements)[i].IsFullyKnown()) continue;
    diag::Diagnostics element_diags =
        validatable->Validate(ctx, (*elements)[i], path.AtListIndex(static_cast<int64_t>(i)));
    found.insert(found.end(), element_diags.begin(), element_diags.end());
  }
  return diag::Diagnostics(std::move(found));
}

}  // namespace basetypes
