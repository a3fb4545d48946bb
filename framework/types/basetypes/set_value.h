// SetValue: a framework set of elements of one element type, null (the zero
// value), unknown or known (see CollectionValueBase). Order and duplicates are
// kept as given; Equal ignores the order.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/attr/value_state.h"
#include "framework/diag/diagnostics.h"
#include "framework/types/basetypes/collection_value_base.h"
#include "framework/types/basetypes/set_valuable.h"

namespace basetypes {

class SetValue final : public CollectionValueBase<SetValue>, public SetValuable {
 public:
  // The null value without an element type.
  SetValue() = default;

  // SetType of the element type.
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.SetValue"; }
  std::pair<SetValue, diag::Diagnostics> ToSetValue(const zestor::Context& ctx) const override;

  static ovtypes::Type WireType(ovtypes::Type element);
  // Each element equals some element of the other.
  static bool SameElements(const ElementContainer& mine, const ElementContainer& theirs);

 private:
  friend SetValue NewSetNull(attr::AnyType element_type);
  friend SetValue NewSetUnknown(attr::AnyType element_type);
  friend std::pair<SetValue, diag::Diagnostics> NewSetValue(attr::AnyType element_type,
                                                            ElementContainer elements);
  SetValue(ElementContainer elements, attr::AnyType element_type, attr::ValueState state)
      : CollectionValueBase(std::move(elements), std::move(element_type), state) {}
};

SetValue NewSetNull(attr::AnyType element_type);
SetValue NewSetUnknown(attr::AnyType element_type);
// A known value when every element's type equals `element_type`; otherwise
// the unknown value and one "Invalid Set Element Type" error per element.
std::pair<SetValue, diag::Diagnostics> NewSetValue(attr::AnyType element_type,
                                                   SetValue::ElementContainer elements);
// NewSetValue for elements the program itself built: any error is a
// programming fault and stops the process listing the diagnostics.
SetValue NewSetValueMust(attr::AnyType element_type, SetValue::ElementContainer elements);

}  // namespace basetypes
