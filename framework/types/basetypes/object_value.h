// ObjectValue: a framework object, a value per attribute name with a type per
// attribute name; null (the zero value), unknown or known.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "framework/attr/value.h"
#include "framework/attr/value_state.h"
#include "framework/diag/diagnostics.h"
#include "framework/types/basetypes/object_valuable.h"

namespace basetypes {

class ObjectValue final : public attr::Value, public ObjectValuable {
 public:
  using AttributeMap = std::map<std::string, attr::AnyValue>;
  using AttributeTypeMap = std::map<std::string, attr::AnyType>;

  // The null value without attribute types.
  ObjectValue() = default;

  // Same state; when known, equal attribute types and values. Two null or two
  // unknown objects are equal whatever their attribute types.
  bool Equal(const attr::Value& other) const override;
  bool IsNull() const override { return state_ == attr::ValueState::kNull; }
  bool IsUnknown() const override { return state_ == attr::ValueState::kUnknown; }
  // {"a":<a>,"b":<b>} in ascending name order, names unescaped.
  std::string String() const override;
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context& ctx) const override;
  // ObjectType of the attribute types.
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "basetypes.ObjectValue"; }
  std::pair<ObjectValue, diag::Diagnostics> ToObjectValue(
      const zestor::Context& ctx) const override;

  // Copies (no attributes when null or unknown).
  AttributeMap Attributes() const { return attributes_; }
  AttributeTypeMap AttributeTypes() const { return attribute_types_; }

  attr::ValueState state() const { return state_; }

 private:
  friend ObjectValue NewObjectNull(AttributeTypeMap attribute_types);
  friend ObjectValue NewObjectUnknown(AttributeTypeMap attribute_types);
  friend std::pair<ObjectValue, diag::Diagnostics> NewObjectValue(AttributeTypeMap attribute_types,
                                                                  AttributeMap attributes);
  ObjectValue(AttributeMap attributes, AttributeTypeMap attribute_types, attr::ValueState state)
      : attributes_(std::move(attributes)),
        attribute_types_(std::move(attribute_types)),
        state_(state) {}

  AttributeMap attributes_;
  AttributeTypeMap attribute_types_;
  attr::ValueState state_ = attr::ValueState::kNull;
};

ObjectValue NewObjectNull(ObjectValue::AttributeTypeMap attribute_types);
ObjectValue NewObjectUnknown(ObjectValue::AttributeTypeMap attribute_types);
// A known value when every attribute type has a value of an equal type and no
// value lacks a type; otherwise the unknown value and one error per fault
// ("Missing Object Attribute Value", "Invalid Object Attribute Type", "Extra
// Object Attribute Value").
std::pair<ObjectValue, diag::Diagnostics> NewObjectValue(
    ObjectValue::AttributeTypeMap attribute_types, ObjectValue::AttributeMap attributes);
// NewObjectValue for attributes the program itself built: any error is a
// programming fault and stops the process listing the diagnostics.
ObjectValue NewObjectValueMust(ObjectValue::AttributeTypeMap attribute_types,
                               ObjectValue::AttributeMap attributes);

}  // namespace basetypes
