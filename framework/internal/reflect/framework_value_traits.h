// Traits of framework value classes as conversion targets: the concrete
// classes implementing attr::Value, and attr::AnyValue, the holder of a
// framework value of any class.
#pragma once

#include <string>
#include <type_traits>

#include "framework/attr/any_value.h"
#include "framework/attr/value.h"

namespace reflect {

// A concrete framework value class (basetypes::StringValue, ...). The
// framework type builds such a target itself.
template <typename T>
inline constexpr bool kIsFrameworkValueClass =
    std::is_base_of_v<attr::Value, T> && !std::is_abstract_v<T> &&
    std::is_default_constructible_v<T>;

// The holder of a framework value of any class; ArgumentsData::Get stores the
// argument into it unchanged.
template <typename T>
inline constexpr bool kIsGenericAttrValueHolder = std::is_same_v<T, attr::AnyValue>;

// The class name as messages print it: "basetypes.StringValue", and
// "attr.Value" for the holder of any class.
template <typename T>
std::string FrameworkValueClassName() {
  if constexpr (kIsGenericAttrValueHolder<T>) {
    return "attr.Value";
  } else {
    return T().TypeName();
  }
}

}  // namespace reflect
