// TupleValue: a framework tuple, an ordered list of elements each of its own
// element type; null (the zero value), unknown or known.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/attr/value.h"
#include "framework/attr/value_state.h"
#include "framework/diag/diagnostics.h"

namespace basetypes {

class TupleValue final : public attr::Value {
 public:
  // The null value without element types.
  TupleValue() = default;

  bool Equal(const attr::Value& other) const override;
  bool IsNull() const override { return state_ == attr::ValueState::kNull; }
  bool IsUnknown() const override { return state_ == attr::ValueState::kUnknown; }
  // "[" + elements joined by "," + "]".
  std::string String() const override;
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context& ctx) const override;
  // TupleType of the element types.
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.TupleValue"; }

  // Copies (no elements when null or unknown).
  std::vector<attr::AnyValue> Elements() const { return elements_; }
  std::vector<attr::AnyType> ElementTypes() const { return element_types_; }

  attr::ValueState state() const { return state_; }

 private:
  friend TupleValue NewTupleNull(std::vector<attr::AnyType> element_types);
  friend TupleValue NewTupleUnknown(std::vector<attr::AnyType> element_types);
  friend std::pair<TupleValue, diag::Diagnostics> NewTupleValue(
      std::vector<attr::AnyType> element_types, std::vector<attr::AnyValue> elements);
  TupleValue(std::vector<attr::AnyValue> elements, std::vector<attr::AnyType> element_types,
             attr::ValueState state)
      : elements_(std::move(elements)), element_types_(std::move(element_types)), state_(state) {}

  std::vector<attr::AnyValue> elements_;
  std::vector<attr::AnyType> element_types_;
  attr::ValueState state_ = attr::ValueState::kNull;
};

TupleValue NewTupleNull(std::vector<attr::AnyType> element_types);
TupleValue NewTupleUnknown(std::vector<attr::AnyType> element_types);
// A known value when the lists have the same length and each value's type
// equals the type at its position; otherwise the unknown value with "Invalid
// Tuple Elements" (length) or one "Invalid Tuple Element" per position.
std::pair<TupleValue, diag::Diagnostics> NewTupleValue(std::vector<attr::AnyType> element_types,
                                                       std::vector<attr::AnyValue> elements);
// NewTupleValue for elements the program itself built: any error is a
// programming fault and stops the process listing the diagnostics.
TupleValue NewTupleValueMust(std::vector<attr::AnyType> element_types,
                             std::vector<attr::AnyValue> elements);

}  // namespace basetypes
