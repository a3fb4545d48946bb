// Extension of attr::Type for types with an ordered list of element types
// (Tuple). Found with dynamic_cast (or AnyType::As).
#pragma once

#include <vector>

#include "framework/attr/type.h"

namespace attr {

class TypeWithElementTypes {
 public:
  virtual ~TypeWithElementTypes() = default;
  virtual std::vector<AnyType> ElementTypes() const = 0;
  // A type of the same class with `element_types`.
  virtual AnyType WithElementTypes(std::vector<AnyType> element_types) const = 0;
};

}  // namespace attr
