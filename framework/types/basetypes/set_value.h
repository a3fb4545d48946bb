// SetValue: a framework set of elements of one element type, null (the zero
// value), unknown or known. Order and duplicates are kept as given; Equal
// ignores the order. Elements are shared immutable handles: copies are cheap.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/attr/value.h"
#include "framework/attr/value_state.h"
#include "framework/diag/diagnostics.h"
#include "framework/types/basetypes/set_valuable.h"

namespace basetypes {

class SetValue final : public attr::Value, public SetValuable {
 public:
  using ElementContainer = std::vector<attr::AnyValue>;

  // The null value without an element type.
  SetValue() = default;

  bool Equal(const attr::Value& other) const override;
  bool IsNull() const override { return state_ == attr::ValueState::kNull; }
  bool IsUnknown() const override { return state_ == attr::ValueState::kUnknown; }
  std::string String() const override;
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context& ctx) const override;
  // SetType of the element type.
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.SetValue"; }
  std::pair<SetValue, diag::Diagnostics> ToSetValue(const zestor::Context& ctx) const override;

  // A copy of the elements (none when null or unknown).
  ElementContainer Elements() const { return elements_; }
  // The element type as given (may be absent).
  const attr::AnyType& ElementType() const { return element_type_; }

  attr::ValueState state() const { return state_; }

 private:
  friend SetValue NewSetNull(attr::AnyType element_type);
  friend SetValue NewSetUnknown(attr::AnyType element_type);
  friend std::pair<SetValue, diag::Diagnostics> NewSetValue(attr::AnyType element_type,
                                                            ElementContainer elements);
  SetValue(ElementContainer elements, attr::AnyType element_type, attr::ValueState state)
      : elements_(std::move(elements)), element_type_(std::move(element_type)), state_(state) {}

  ElementContainer elements_;
  attr::AnyType element_type_;
  attr::ValueState state_ = attr::ValueState::kNull;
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
