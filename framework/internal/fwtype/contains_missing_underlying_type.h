// Whether a framework type, or a type nested in it, lacks its element or
// attribute type.
#pragma once

#include "framework/attr/any_type.h"

namespace fwtype {

// True for an absent type; a ListType, MapType or SetType gives the answer of
// its element type as given, an ObjectType or TupleType true when any
// attribute or element type gives true. Every other type class (custom
// collection types included) gives false.
bool ContainsMissingUnderlyingType(const attr::AnyType& type);

}  // namespace fwtype
