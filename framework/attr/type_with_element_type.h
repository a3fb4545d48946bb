// Extension of attr::Type for types with one element type (List, Set, Map).
// Found with dynamic_cast (or AnyType::As).
#pragma once

#include "framework/attr/type.h"

namespace attr {

class TypeWithElementType {
 public:
  virtual ~TypeWithElementType() = default;
  // The element type; the missing-type placeholder when none was given.
  virtual AnyType ElementType() const = 0;
  // A type of the same class with `element_type`.
  virtual AnyType WithElementType(AnyType element_type) const = 0;
};

}  // namespace attr
