// ObjectType: the framework type of ObjectValue, with a type per attribute
// name. Its wire type is ovtypes.Object of the attributes' wire types.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "framework/attr/type.h"
#include "framework/attr/type_with_attribute_types.h"
#include "framework/types/basetypes/object_valuable.h"
#include "framework/types/basetypes/object_value.h"

namespace basetypes {

class ObjectType final : public attr::Type,
                         public attr::TypeWithAttributeTypes,
                         public ObjectTypable {
 public:
  ObjectType() = default;
  explicit ObjectType(std::map<std::string, attr::AnyType> attr_types)
      : attr_types_(std::move(attr_types)) {}

  // Accepts an AttributeName step naming one of the attributes.
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep& step) const override;
  // An ObjectType with the same attribute names and pairwise equal types.
  bool Equal(const attr::Type& other) const override;
  // "types.ObjectType[\"a\":basetypes.StringType, \"b\":basetypes.BoolType]".
  std::string String() const override;
  ovtypes::Type OrvaneType(const zestor::Context& ctx) const override;
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override;
  attr::AnyValue ValueType(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.ObjectType"; }
  std::pair<attr::AnyValue, diag::Diagnostics> ValueFromObject(
      const zestor::Context& ctx, const ObjectValue& value) const override;

  std::map<std::string, attr::AnyType> AttributeTypes() const override { return attr_types_; }
  attr::AnyType WithAttributeTypes(
      std::map<std::string, attr::AnyType> attribute_types) const override;

  const std::map<std::string, attr::AnyType>& AttrTypes() const { return attr_types_; }

 private:
  std::map<std::string, attr::AnyType> attr_types_;
};

}  // namespace basetypes
