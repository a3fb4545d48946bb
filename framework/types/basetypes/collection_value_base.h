// CollectionValueBase: what ListValue and SetValue share, a collection of
// elements of one element type, null (the zero value), unknown or known.
// Elements are held through shared immutable handles, so copies are cheap.
// `Self` gives what differs:
//   static ovtypes::Type WireType(ovtypes::Type element)  ovtypes.List / Set
//   static bool SameElements(const ElementContainer&, const ElementContainer&)
//     for two known collections of equal size
// CheckCollectionElements: the element check of the checked constructors.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/attr/any_type.h"
#include "framework/attr/any_value.h"
#include "framework/attr/value.h"
#include "framework/attr/value_state.h"
#include "framework/diag/diagnostics.h"
#include "framework/types/basetypes/element_values.h"
#include "framework/types/basetypes/missing_type.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes {

using CollectionElements = std::vector<attr::AnyValue>;

template <typename Self>
class CollectionValueBase : public attr::Value {
 public:
  using ElementContainer = CollectionElements;

  // Same class, element type and state and, when known, the same elements.
  bool Equal(const attr::Value& other) const override {
    const CollectionValueBase* theirs = dynamic_cast<const Self*>(&other);
    if (theirs == nullptr) return false;
    if (!TypesEqual(element_type_, theirs->element_type_)) return false;
    if (theirs->state_ != state_) return false;
    if (state_ != attr::ValueState::kKnown) return true;
    if (elements_.size() != theirs->elements_.size()) return false;
    return Self::SameElements(elements_, theirs->elements_);
  }
  bool IsNull() const override { return state_ == attr::ValueState::kNull; }
  bool IsUnknown() const override { return state_ == attr::ValueState::kUnknown; }
  std::string String() const override {
    if (IsNull()) return "<null>";
    if (IsUnknown()) return "<unknown>";
    return ElementsText(elements_);
  }
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context& ctx) const override {
    const ovtypes::Type type = Self::WireType(TypeOrMissing(element_type_)->OrvaneType(ctx));
    if (IsNull()) return ovtypes::NewValue(type, nullptr);
    if (IsUnknown()) return ovtypes::NewValue(type, ovtypes::UnknownValue);
    ZESTOR_ASSIGN_OR_RETURN(std::vector<ovtypes::Value> elements,
                            WireElementValues(ctx, elements_));
    return ovtypes::NewValueChecked(type, std::move(elements));
  }

  // A copy of the elements (none when null or unknown).
  ElementContainer Elements() const { return elements_; }
  // The element type as given (may be absent).
  const attr::AnyType& ElementType() const { return element_type_; }

  attr::ValueState state() const { return state_; }

 protected:
  CollectionValueBase() = default;
  CollectionValueBase(ElementContainer elements, attr::AnyType element_type, attr::ValueState state)
      : elements_(std::move(elements)), element_type_(std::move(element_type)), state_(state) {}

 private:
  ElementContainer elements_;
  attr::AnyType element_type_;
  attr::ValueState state_ = attr::ValueState::kNull;
};

// One "Invalid <kind> Element Type" error per element whose type is not
// `element_type`; `kind` is "List" or "Set".
diag::Diagnostics CheckCollectionElements(const char* kind, const attr::AnyType& element_type,
                                          const CollectionElements& elements);

}  // namespace basetypes
