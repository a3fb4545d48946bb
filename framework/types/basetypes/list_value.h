// ListValue: a framework list of elements of one element type, null (the
// zero value), unknown or known (see CollectionValueBase).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/attr/value_state.h"
#include "framework/diag/diagnostics.h"
#include "framework/types/basetypes/collection_value_base.h"
#include "framework/types/basetypes/list_valuable.h"

namespace basetypes {

class ListValue final : public CollectionValueBase<ListValue>, public ListValuable {
 public:
  // The null value without an element type.
  ListValue() = default;

  // ListType of the element type.
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.ListValue"; }
  std::pair<ListValue, diag::Diagnostics> ToListValue(const zestor::Context& ctx) const override;

  static ovtypes::Type WireType(ovtypes::Type element);
  // Pairwise equal, in order.
  static bool SameElements(const ElementContainer& mine, const ElementContainer& theirs);

 private:
  friend ListValue NewListNull(attr::AnyType element_type);
  friend ListValue NewListUnknown(attr::AnyType element_type);
  friend std::pair<ListValue, diag::Diagnostics> NewListValue(attr::AnyType element_type,
                                                              ElementContainer elements);
  ListValue(ElementContainer elements, attr::AnyType element_type, attr::ValueState state)
      : CollectionValueBase(std::move(elements), std::move(element_type), state) {}
};

ListValue NewListNull(attr::AnyType element_type);
ListValue NewListUnknown(attr::AnyType element_type);
// A known value when every element's type equals `element_type`; otherwise
// the unknown value and one "Invalid List Element Type" error per element.
std::pair<ListValue, diag::Diagnostics> NewListValue(attr::AnyType element_type,
                                                     ListValue::ElementContainer elements);
// NewListValue for elements the program itself built: any error is a
// programming fault and stops the process listing the diagnostics.
ListValue NewListValueMust(attr::AnyType element_type, ListValue::ElementContainer elements);

}  // namespace basetypes
