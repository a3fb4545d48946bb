// ListValue: a framework list of elements of one element type, null (the
// zero value), unknown or known. Elements are held through shared immutable
// handles, so copies are cheap.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/attr/value.h"
#include "framework/attr/value_state.h"
#include "framework/diag/diagnostics.h"
#include "framework/types/basetypes/list_valuable.h"

namespace basetypes {

class ListValue final : public attr::Value, public ListValuable {
 public:
  using ElementContainer = std::vector<attr::AnyValue>;

  // The null value without an element type.
  ListValue() = default;

  bool Equal(const attr::Value& other) const override;
  bool IsNull() const override { return state_ == attr::ValueState::kNull; }
  bool IsUnknown() const override { return state_ == attr::ValueState::kUnknown; }
  std::string String() const override;
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context& ctx) const override;
  // ListType of the element type.
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.ListValue"; }
  std::pair<ListValue, diag::Diagnostics> ToListValue(const zestor::Context& ctx) const override;

  // A copy of the elements (none when null or unknown).
  ElementContainer Elements() const { return elements_; }
  // The element type as given (may be absent).
  const attr::AnyType& ElementType() const { return element_type_; }

  attr::ValueState state() const { return state_; }

 private:
  friend ListValue NewListNull(attr::AnyType element_type);
  friend ListValue NewListUnknown(attr::AnyType element_type);
  friend std::pair<ListValue, diag::Diagnostics> NewListValue(attr::AnyType element_type,
                                                              ElementContainer elements);
  ListValue(ElementContainer elements, attr::AnyType element_type, attr::ValueState state)
      : elements_(std::move(elements)), element_type_(std::move(element_type)), state_(state) {}

  ElementContainer elements_;
  attr::AnyType element_type_;
  attr::ValueState state_ = attr::ValueState::kNull;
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
