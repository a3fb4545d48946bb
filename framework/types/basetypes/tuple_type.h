// TupleType: the framework type of TupleValue, with an ordered list of element
// types. Its wire type is ovtypes.Tuple of the elements' wire types.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/attr/type.h"
#include "framework/attr/type_with_element_types.h"
#include "framework/types/basetypes/tuple_value.h"

namespace basetypes {

class TupleType final : public attr::Type, public attr::TypeWithElementTypes {
 public:
  TupleType() = default;
  explicit TupleType(std::vector<attr::AnyType> elem_types) : elem_types_(std::move(elem_types)) {}

  // Accepts an ElementKeyInt step from 0 to one less than the number of
  // element types.
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep& step) const override;
  // A TupleType with as many element types, pairwise equal.
  bool Equal(const attr::Type& other) const override;
  // "types.TupleType[basetypes.StringType, basetypes.BoolType]".
  std::string String() const override;
  ovtypes::Type OrvaneType(const zestor::Context& ctx) const override;
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override;
  attr::AnyValue ValueType(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.TupleType"; }

  std::vector<attr::AnyType> ElementTypes() const override { return elem_types_; }
  attr::AnyType WithElementTypes(std::vector<attr::AnyType> element_types) const override;

  const std::vector<attr::AnyType>& ElemTypes() const { return elem_types_; }

 private:
  std::vector<attr::AnyType> elem_types_;
};

}  // namespace basetypes
