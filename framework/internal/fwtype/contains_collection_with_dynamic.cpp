/*
 * Two recursive walks share the work. The outer one descends through tuples and objects looking
 * for a type with a single element type; there it hands over to the inner walk, for which a
 * dynamic type at any depth counts. The inner walk never returns to the outer rule.
 */
#include "framework/internal/fwtype/contains_collection_with_dynamic.h"

#include "framework/attr/type_with_attribute_types.h"
#include "framework/attr/type_with_element_type.h"
#include "framework/attr/type_with_element_types.h"
#include "framework/types/basetypes/dynamic_valuable.h"

namespace fwtype {
namespace {

// Whether `type` is or holds a dynamic type at any depth.
bool containsDynamic(const attr::AnyType& type) {
  if (!type) return false;
  if (type.As<basetypes::DynamicTypable>() != nullptr) return true;
  if (const auto* with_element = type.As<attr::TypeWithElementType>()) {
    return containsDynamic(with_element->ElementType());
  }
  if (const auto* with_elements = type.As<attr::TypeWithElementTypes>()) {
    for (const attr::AnyType& element_type : with_elements->ElementTypes()) {
      if (containsDynamic(element_type)) return true;
    }
    return false;
  }
  if (const auto* with_attributes = type.As<attr::TypeWithAttributeTypes>()) {
    for (const auto& [name, attribute_type] : with_attributes->AttributeTypes()) {
      if (containsDynamic(attribute_type)) return true;
    }
    return false;
  }
  return false;
}

}  // namespace

bool ContainsCollectionWithDynamic(const attr::AnyType& type) {
  if (!type) return false;
  // Reached only outside a collection, where a dynamic type is accepted.
  if (type.As<basetypes::DynamicTypable>() != nullptr) return false;
  // The switch to the stricter walk: a list of objects with a dynamic attribute gives true, while
  // the same object on its own gives false, because its attributes are tested by the outer rule.
  if (const auto* with_element = type.As<attr::TypeWithElementType>()) {
    return containsDynamic(with_element->ElementType());
  }
  if (const auto* with_elements = type.As<attr::TypeWithElementTypes>()) {
    for (const attr::AnyType& element_type : with_elements->ElementTypes()) {
      if (ContainsCollectionWithDynamic(element_type)) return true;
    }
    return false;
  }
  if (const auto* with_attributes = type.As<attr::TypeWithAttributeTypes>()) {
    for (const auto& [name, attribute_type] : with_attributes->AttributeTypes()) {
      if (ContainsCollectionWithDynamic(attribute_type)) return true;
    }
    return false;
  }
  return false;
}

}  // namespace fwtype
