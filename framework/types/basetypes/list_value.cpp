/*
 * Builds ListValue in its three states and supplies its list-specific type, wire type and element
 * comparison. Null and unknown lists keep their element type but hold no elements; a known list
 * comes only from NewListValue, after its elements are checked.
 */
#include "framework/types/basetypes/list_value.h"

#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/must.h"

namespace basetypes {

attr::AnyType ListValue::Type(const zestor::Context&) const { return ListType(ElementType()); }

std::pair<ListValue, diag::Diagnostics> ListValue::ToListValue(const zestor::Context&) const {
  return {*this, {}};
}

ovtypes::Type ListValue::WireType(ovtypes::Type element) {
  return ovtypes::List(std::move(element));
}

bool ListValue::SameElements(const ElementContainer& mine, const ElementContainer& theirs) {
  // Only the size of mine bounds the loop, so theirs must hold at least as many elements; two
  // empty lists are equal.
  for (size_t i = 0; i < mine.size(); ++i) {
    if (!mine[i]->Equal(*theirs[i])) return false;
  }
  return true;
}

ListValue NewListNull(attr::AnyType element_type) {
  return ListValue({}, std::move(element_type), attr::ValueState::kNull);
}

ListValue NewListUnknown(attr::AnyType element_type) {
  return ListValue({}, std::move(element_type), attr::ValueState::kUnknown);
}

std::pair<ListValue, diag::Diagnostics> NewListValue(attr::AnyType element_type,
                                                     ListValue::ElementContainer elements) {
  diag::Diagnostics diags = CheckCollectionElements("List", element_type, elements);
  // The check must run before the moves, which give up both arguments. Diagnostics without an
  // error still yield a known list and are returned with it.
  if (diags.HasError()) return {NewListUnknown(std::move(element_type)), diags};
  return {ListValue(std::move(elements), std::move(element_type), attr::ValueState::kKnown), diags};
}

ListValue NewListValueMust(attr::AnyType element_type, ListValue::ElementContainer elements) {
  auto [value, diags] = NewListValue(std::move(element_type), std::move(elements));
  PanicOnError("NewListValueMust", diags);
  return value;
}

}  // namespace basetypes
