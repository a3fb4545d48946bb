// MapValue: a framework map from text keys to elements of one element type,
// null (the zero value), unknown or known. Elements are held through shared
// immutable handles, so copies are cheap.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/attr/value.h"
#include "framework/attr/value_state.h"
#include "framework/diag/diagnostics.h"
#include "framework/types/basetypes/map_valuable.h"

namespace basetypes {

class MapValue final : public attr::Value, public MapValuable {
 public:
  using ElementContainer = std::map<std::string, attr::AnyValue>;

  // The null value without an element type.
  MapValue() = default;

  bool Equal(const attr::Value& other) const override;
  bool IsNull() const override { return state_ == attr::ValueState::kNull; }
  bool IsUnknown() const override { return state_ == attr::ValueState::kUnknown; }
  std::string String() const override;
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context& ctx) const override;
  // MapType of the element type.
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.MapValue"; }
  std::pair<MapValue, diag::Diagnostics> ToMapValue(const zestor::Context& ctx) const override;

  // A copy of the elements (none when null or unknown).
  ElementContainer Elements() const { return elements_; }
  // The element type as given (may be absent).
  const attr::AnyType& ElementType() const { return element_type_; }

  attr::ValueState state() const { return state_; }

 private:
  friend MapValue NewMapNull(attr::AnyType element_type);
  friend MapValue NewMapUnknown(attr::AnyType element_type);
  friend std::pair<MapValue, diag::Diagnostics> NewMapValue(attr::AnyType element_type,
                                                            ElementContainer elements);
  MapValue(ElementContainer elements, attr::AnyType element_type, attr::ValueState state)
      : elements_(std::move(elements)), element_type_(std::move(element_type)), state_(state) {}

  ElementContainer elements_;
  attr::AnyType element_type_;
  attr::ValueState state_ = attr::ValueState::kNull;
};

MapValue NewMapNull(attr::AnyType element_type);
MapValue NewMapUnknown(attr::AnyType element_type);
// A known value when every element's type equals `element_type`; otherwise
// the unknown value and one "Invalid Map Element Type" error per element.
std::pair<MapValue, diag::Diagnostics> NewMapValue(attr::AnyType element_type,
                                                   MapValue::ElementContainer elements);
// NewMapValue for elements the program itself built: any error is a
// programming fault and stops the process listing the diagnostics.
MapValue NewMapValueMust(attr::AnyType element_type, MapValue::ElementContainer elements);

}  // namespace basetypes
