// NativeType: a native kind as the conversion diagnostics hold it, its
// identity and its name in messages.
#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>

#include "framework/internal/reflect/native_type_name.h"

namespace reflect {

struct NativeType {
  std::type_index id;
  std::string name;

  template <typename T>
  static NativeType Of() {
    return {std::type_index(typeid(T)), NativeTypeName<T>()};
  }

  bool operator==(const NativeType& other) const { return id == other.id; }
};

}  // namespace reflect
