// Extension of attr::Type for types with named attribute types (Object).
// Found with dynamic_cast (or AnyType::As).
#pragma once

#include <map>
#include <string>

#include "framework/attr/type.h"

namespace attr {

class TypeWithAttributeTypes {
 public:
  virtual ~TypeWithAttributeTypes() = default;
  virtual std::map<std::string, AnyType> AttributeTypes() const = 0;
  // A type of the same class with `attribute_types`.
  virtual AnyType WithAttributeTypes(std::map<std::string, AnyType> attribute_types) const = 0;
};

}  // namespace attr
