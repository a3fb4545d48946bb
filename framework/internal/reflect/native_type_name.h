// The names by which conversion messages designate native target kinds (the
// %T, "Target Type" and "Struct" parts). One table for the module, spelled as
// the wire module spells its payload kinds:
//   bool, std::string, float, double          as written
//   int8_t int16_t int32_t int64_t long long  and the unsigned forms
//   ovtypes::Number, ovtypes::Value           "ovtypes.Number", "ovtypes.Value"
//   std::optional<E>                          "std::optional<" E ">"
//   std::vector<E>                            "std::vector<" E ">"
//   std::map<K, E>                            "std::map<" K ", " E ">"
//   std::any, std::nullptr_t                  as written
//   T*                                        T's name and "*"
//   a class with `static std::string OvsdkTypeName()`   what it returns
//   framework value classes                   their own name ("basetypes.StringValue")
//   anything else                             its demangled C++ name
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "framework/internal/reflect/framework_value_traits.h"
#include "framework/internal/reflect/target_kind.h"
#include "protocol/ovtypes/native_type_name.h"
#include "protocol/ovtypes/number.h"
#include "protocol/ovtypes/value.h"

namespace reflect {

template <typename T>
std::string NativeTypeName() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_pointer_v<U>) {
    return NativeTypeName<std::remove_pointer_t<U>>() + "*";
  } else if constexpr (std::is_same_v<U, bool>) {
    return "bool";
  } else if constexpr (std::is_same_v<U, std::string>) {
    return "std::string";
  } else if constexpr (std::is_same_v<U, signed char>) {
    return "int8_t";
  } else if constexpr (std::is_same_v<U, short>) {
    return "int16_t";
  } else if constexpr (std::is_same_v<U, int>) {
    return "int32_t";
  } else if constexpr (std::is_same_v<U, long>) {
    return "int64_t";
  } else if constexpr (std::is_same_v<U, long long>) {
    return "long long";
  } else if constexpr (std::is_same_v<U, unsigned char>) {
    return "uint8_t";
  } else if constexpr (std::is_same_v<U, unsigned short>) {
    return "uint16_t";
  } else if constexpr (std::is_same_v<U, unsigned int>) {
    return "uint32_t";
  } else if constexpr (std::is_same_v<U, unsigned long>) {
    return "uint64_t";
  } else if constexpr (std::is_same_v<U, unsigned long long>) {
    return "unsigned long long";
  } else if constexpr (std::is_same_v<U, float>) {
    return "float";
  } else if constexpr (std::is_same_v<U, double>) {
    return "double";
  } else if constexpr (std::is_same_v<U, ovtypes::Number>) {
    return "ovtypes.Number";
  } else if constexpr (std::is_same_v<U, ovtypes::Value>) {
    return "ovtypes.Value";
  } else if constexpr (std::is_same_v<U, std::any>) {
    return "std::any";
  } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
    return "std::nullptr_t";
  } else if constexpr (kIsOptional<U>) {
    return "std::optional<" + NativeTypeName<typename OptionalTraits<U>::Element>() + ">";
  } else if constexpr (kIsList<U>) {
    return "std::vector<" + NativeTypeName<typename VectorTraits<U>::Element>() + ">";
  } else if constexpr (kIsMap<U>) {
    return "std::map<" + NativeTypeName<typename MapTraits<U>::Key>() + ", " +
           NativeTypeName<typename MapTraits<U>::Element>() + ">";
  } else if constexpr (requires { std::string(U::OvsdkTypeName()); }) {
    return std::string(U::OvsdkTypeName());
  } else if constexpr (kIsFrameworkValueClass<U> || kIsGenericAttrValueHolder<U>) {
    return FrameworkValueClassName<U>();
  } else {
    return ovtypes::NativeTypeName(typeid(U));
  }
}

}  // namespace reflect
