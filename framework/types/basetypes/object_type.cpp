/*
 * Describes an object by a map from attribute name to type, and uses that map to resolve path
 * steps, build the wire type and decode wire values. Decoding compares wire types first, then lets
 * each attribute's type convert its own part, and finally passes the parts to NewObjectValue,
 * which checks them again. An absent attribute type is replaced by missingType wherever it must be
 * printed or converted.
 */
#include "framework/types/basetypes/object_type.h"

#include "common/text.h"
#include "framework/types/basetypes/missing_type.h"
#include "framework/types/basetypes/must.h"
#include "framework/types/basetypes/step_errors.h"

namespace basetypes {

// Only an attribute name can step into an object; other steps and undeclared names give errors.
zestor::Result<attr::AnyType> ObjectType::ApplyOrvane5AttributePathStep(
    const ovtypes::AttributePathStep& step) const {
  const auto* name = step.As<ovtypes::AttributeName>();
  if (name == nullptr) return CollectionStepError(step, "ObjectType");
  auto it = attr_types_.find(name->name);
  if (it == attr_types_.end()) {
    return zestor::Error::New(
        zestor::Format("undefined attribute name %s in ObjectType", name->name.c_str()));
  }
  return TypeOrMissing(it->second);
}

// With the sizes equal, looking up each name one way is enough: {a} against {a, b} already fails
// on size. An attribute whose type is absent on either side makes the objects unequal.
bool ObjectType::Equal(const attr::Type& other) const {
  const auto* theirs = dynamic_cast<const ObjectType*>(&other);
  if (theirs == nullptr || theirs->attr_types_.size() != attr_types_.size()) return false;
  for (const auto& [name, type] : attr_types_) {
    auto it = theirs->attr_types_.find(name);
    if (it == theirs->attr_types_.end() || !TypesEqual(type, it->second)) return false;
  }
  return true;
}

// The map is sorted by name, so the text doesn't depend on the order in which attributes were
// declared.
std::string ObjectType::String() const {
  std::string out = "types.ObjectType[";
  bool first = true;
  for (const auto& [name, type] : attr_types_) {
    if (!first) out += ", ";
    first = false;
    out += "\"" + name + "\":" + TypeOrMissing(type)->String();
  }
  return out + "]";
}

ovtypes::Type ObjectType::OrvaneType(const zestor::Context& ctx) const {
  std::map<std::string, ovtypes::Type> wire_types;
  for (const auto& [name, type] : attr_types_) {
    wire_types.emplace(name, TypeOrMissing(type)->OrvaneType(ctx));
  }
  return ovtypes::Object(std::move(wire_types));
}

zestor::Result<attr::AnyValue> ObjectType::ValueFromOrvane(const zestor::Context& ctx,
                                                           const ovtypes::Value& value) const {
  // A wire value without a valid type becomes null. This must come before the comparison below,
  // which would otherwise refuse it.
  if (!value.Type().IsValid()) return attr::AnyValue(NewObjectNull(attr_types_));
  const ovtypes::Type want = OrvaneType(ctx);
  // Null and unknown values must match the wire type too, since this check comes before the state
  // is read.
  if (!value.Type().Equal(want)) {
    return zestor::Error::New(zestor::Format("expected %s, got %s", want.String().c_str(),
                                             value.Type().String().c_str()));
  }
  if (!value.IsKnown()) return attr::AnyValue(NewObjectUnknown(attr_types_));
  if (value.IsNull()) return attr::AnyValue(NewObjectNull(attr_types_));
  std::map<std::string, ovtypes::Value> wire_attributes;
  ZESTOR_RETURN_IF_ERROR(value.As(&wire_attributes));
  ObjectValue::AttributeMap attributes;
  for (const auto& [name, wire] : wire_attributes) {
    auto it = attr_types_.find(name);
    // An undeclared name gets an absent type, which becomes missingType below, and its
    // ValueFromOrvane returns an error.
    const attr::AnyType type = it == attr_types_.end() ? attr::AnyType() : it->second;
    ZESTOR_ASSIGN_OR_RETURN(attr::AnyValue attribute,
                            TypeOrMissing(type)->ValueFromOrvane(ctx, wire));
    attributes.emplace(name, std::move(attribute));
  }
  // Still needed after the wire check: an attribute type may produce a value whose own framework
  // type isn't equal to the declared one, and NewObjectValue reports that.
  auto [object, diags] = NewObjectValue(attr_types_, std::move(attributes));
  if (diags.HasError()) return ConstructorError("NewObjectValue", diags);
  return attr::AnyValue(std::move(object));
}

attr::AnyValue ObjectType::ValueType(const zestor::Context&) const {
  return NewObjectNull(attr_types_);
}

std::pair<attr::AnyValue, diag::Diagnostics> ObjectType::ValueFromObject(
    const zestor::Context&, const ObjectValue& value) const {
  return {value, {}};
}

// Builds the new type from the argument alone; this type's own attributes are neither merged nor
// changed.
attr::AnyType ObjectType::WithAttributeTypes(
    std::map<std::string, attr::AnyType> attribute_types) const {
  return ObjectType(std::move(attribute_types));
}

}  // namespace basetypes
