/*
 * Builds framework sets and gives SetValue its set-specific behaviour. Null and unknown sets hold
 * no elements but keep their element type, so Type can still describe them. A known set comes only
 * from NewSetValue, which checks the elements first; NewSetValueMust goes through it and stops the
 * process on an error.
 */
#include "framework/types/basetypes/set_value.h"

#include "framework/types/basetypes/must.h"
#include "framework/types/basetypes/set_type.h"

namespace basetypes {

// ElementType gives an AnyType, so for a set of sets this wraps the inner type and does not copy
// it.
attr::AnyType SetValue::Type(const zestor::Context&) const { return SetType(ElementType()); }

std::pair<SetValue, diag::Diagnostics> SetValue::ToSetValue(const zestor::Context&) const {
  return {*this, {}};
}

ovtypes::Type SetValue::WireType(ovtypes::Type element) { return ovtypes::Set(std::move(element)); }

bool SetValue::SameElements(const ElementContainer& mine, const ElementContainer& theirs) {
  // Order plays no part: each element must equal some element of the other.
  for (const attr::AnyValue& element : mine) {
    bool found = false;
    for (const attr::AnyValue& candidate : theirs) {
      if (element->Equal(*candidate)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

SetValue NewSetNull(attr::AnyType element_type) {
  return SetValue({}, std::move(element_type), attr::ValueState::kNull);
}

SetValue NewSetUnknown(attr::AnyType element_type) {
  return SetValue({}, std::move(element_type), attr::ValueState::kUnknown);
}

std::pair<SetValue, diag::Diagnostics> NewSetValue(attr::AnyType element_type,
                                                   SetValue::ElementContainer elements) {
  // The check must come before the moves below, which empty both arguments. Diagnostics that are
  // not errors still reach the caller beside the known value.
  diag::Diagnostics diags = CheckCollectionElements("Set", element_type, elements);
  if (diags.HasError()) return {NewSetUnknown(std::move(element_type)), diags};
  return {SetValue(std::move(elements), std::move(element_type), attr::ValueState::kKnown), diags};
}

SetValue NewSetValueMust(attr::AnyType element_type, SetValue::ElementContainer elements) {
  auto [value, diags] = NewSetValue(std::move(element_type), std::move(elements));
  // On an error the value is the unknown set, so this has to run before it can be returned.
  PanicOnError("NewSetValueMust", diags);
  return value;
}

}  // namespace basetypes
