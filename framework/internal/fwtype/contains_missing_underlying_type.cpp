/*
 * Searches a type tree for an absent type, descending through lists, maps, sets, objects and
 * tuples and stopping at the first one found.
 */
#include "framework/internal/fwtype/contains_missing_underlying_type.h"

#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/map_type.h"
#include "framework/types/basetypes/object_type.h"
#include "framework/types/basetypes/set_type.h"
#include "framework/types/basetypes/tuple_type.h"

namespace fwtype {

bool ContainsMissingUnderlyingType(const attr::AnyType& type) {
  // Also the end of the recursion: a list without an element type arrives here with that absent
  // type and gives true.
  if (!type) return true;
  if (const auto* list = type.As<basetypes::ListType>()) {
    return ContainsMissingUnderlyingType(list->ElemType());
  }
  if (const auto* map = type.As<basetypes::MapType>()) {
    return ContainsMissingUnderlyingType(map->ElemType());
  }
  if (const auto* set = type.As<basetypes::SetType>()) {
    return ContainsMissingUnderlyingType(set->ElemType());
  }
  if (const auto* object = type.As<basetypes::ObjectType>()) {
    for (const auto& [name, attribute_type] : object->AttrTypes()) {
      if (ContainsMissingUnderlyingType(attribute_type)) return true;
    }
    // An object without attributes, like a tuple without elements, has nothing missing.
    return false;
  }
  if (const auto* tuple = type.As<basetypes::TupleType>()) {
    for (const attr::AnyType& element_type : tuple->ElemTypes()) {
      if (ContainsMissingUnderlyingType(element_type)) return true;
    }
    return false;
  }
  // Any other type counts as complete and is not looked into.
  return false;
}

}  // namespace fwtype
