/*
 * Converts wire values whose type is learned only from the value itself. ValueFromOrvane first
 * settles the cases that have no concrete type, then has FrameworkTypeOf build a matching
 * framework type by walking the wire type recursively. That type converts the value, and the
 * result is wrapped in a known DynamicValue. An error at any depth ends the conversion and is
 * returned to the caller.
 */
#include "framework/types/basetypes/dynamic_type.h"

#include <map>
#include <string>
#include <vector>

#include "common/text.h"
#include "framework/types/basetypes/bool_type.h"
#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/map_type.h"
#include "framework/types/basetypes/number_type.h"
#include "framework/types/basetypes/object_type.h"
#include "framework/types/basetypes/set_type.h"
#include "framework/types/basetypes/step_errors.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/tuple_type.h"

namespace basetypes {
namespace {

// The framework type that stands for a wire type inside a Dynamic value.
// Numbers always become NumberType.
zestor::Result<attr::AnyType> FrameworkTypeOf(const ovtypes::Type& type) {
  // Must come before Kind is read. The recursive calls rely on it too: an object attribute or
  // tuple element without a valid type ends up here.
  if (!type.IsValid()) {
    return zestor::Error::New("unsupported ovtypes.Type detected: <absent type>");
  }
  switch (type.Kind()) {
    case ovtypes::TypeKind::kBool:
      return attr::AnyType(BoolType());
    case ovtypes::TypeKind::kNumber:
      return attr::AnyType(NumberType());
    case ovtypes::TypeKind::kString:
      return attr::AnyType(StringType());
    // Only nested types get here, such as the element type of a list of dynamics, because
    // ValueFromOrvane handles an outermost pseudo-type before it calls this function.
    case ovtypes::TypeKind::kDynamicPseudoType:
      return attr::AnyType(DynamicType());
    case ovtypes::TypeKind::kList:
    case ovtypes::TypeKind::kSet:
    case ovtypes::TypeKind::kMap: {
      // Leaves the switch for the error at the end, which prints the whole collection type;
      // recursing would report only an absent type.
      if (!type.ElementType().IsValid()) break;
      ZESTOR_ASSIGN_OR_RETURN(attr::AnyType element, FrameworkTypeOf(type.ElementType()));
      if (type.Kind() == ovtypes::TypeKind::kList) return attr::AnyType(ListType(element));
      if (type.Kind() == ovtypes::TypeKind::kSet) return attr::AnyType(SetType(element));
      return attr::AnyType(MapType(element));
    }
    case ovtypes::TypeKind::kObject: {
      std::map<std::string, attr::AnyType> attribute_types;
      for (const auto& [name, attribute_type] : type.AttributeTypes()) {
        ZESTOR_ASSIGN_OR_RETURN(attribute_types[name], FrameworkTypeOf(attribute_type));
      }
      return attr::AnyType(ObjectType(std::move(attribute_types)));
    }
    case ovtypes::TypeKind::kTuple: {
      std::vector<attr::AnyType> element_types;
      for (const ovtypes::Type& element_type : type.ElementTypes()) {
        ZESTOR_ASSIGN_OR_RETURN(attr::AnyType element, FrameworkTypeOf(element_type));
        element_types.push_back(std::move(element));
      }
      return attr::AnyType(TupleType(std::move(element_types)));
    }
  }
  // Reached by a collection without a valid element type or by a kind that has no case above.
  return zestor::Error::New(
      zestor::Format("unsupported ovtypes.Type detected: %s", type.String().c_str()));
}

}  // namespace

zestor::Result<attr::AnyType> DynamicType::ApplyOrvane5AttributePathStep(
    const ovtypes::AttributePathStep& step) const {
  return PrimitiveStepError(step, String());
}

bool DynamicType::Equal(const attr::Type& other) const {
  return dynamic_cast<const DynamicType*>(&other) != nullptr;
}

ovtypes::Type DynamicType::OrvaneType(const zestor::Context&) const {
  return ovtypes::DynamicPseudoType();
}

zestor::Result<attr::AnyValue> DynamicType::ValueFromOrvane(const zestor::Context& ctx,
                                                            const ovtypes::Value& value) const {
  if (!value.Type().IsValid()) return attr::AnyValue(NewDynamicNull());
  // For the pseudo-type only the state carries information, so unknown and null map to the
  // matching wrapper states and a known value is refused.
  if (value.Type().Kind() == ovtypes::TypeKind::kDynamicPseudoType) {
    if (!value.IsKnown()) return attr::AnyValue(NewDynamicUnknown());
    if (value.IsNull()) return attr::AnyValue(NewDynamicNull());
    return zestor::Error::New("ambiguous known value for `ovtypes.DynamicPseudoType` detected");
  }
  // Typed nulls and unknowns come this way as well. A null of type String becomes a known wrapper
  // around a null StringValue, so IsNull on the wrapper is false.
  ZESTOR_ASSIGN_OR_RETURN(attr::AnyType type, FrameworkTypeOf(value.Type()));
  ZESTOR_ASSIGN_OR_RETURN(attr::AnyValue underlying, type->ValueFromOrvane(ctx, value));
  return attr::AnyValue(NewDynamicValue(std::move(underlying)));
}

attr::AnyValue DynamicType::ValueType(const zestor::Context&) const { return NewDynamicNull(); }

std::pair<attr::AnyValue, diag::Diagnostics> DynamicType::ValueFromDynamic(
    const zestor::Context&, const DynamicValue& value) const {
  return {value, {}};
}

}  // namespace basetypes
