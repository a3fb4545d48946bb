// Whether a framework type holds a dynamic type somewhere below a list, map or
// set element. A dynamic type directly inside a tuple or object is accepted.
#pragma once

#include "framework/attr/any_type.h"

namespace fwtype {

// False for an absent or dynamic type; a type with one element type (list,
// map, set) gives whether its element type contains a dynamic type at any
// depth; a tuple or object gives true when any element or attribute type
// gives true by this rule.
bool ContainsCollectionWithDynamic(const attr::AnyType& type);

}  // namespace fwtype
