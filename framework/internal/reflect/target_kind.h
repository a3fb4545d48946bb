// Compile-time classification of native target kinds. The conversion picks
// its rule for a target from these traits, in the order the rules are tried.
#pragma once

#include <any>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/internal/reflect/nullable.h"
#include "framework/internal/reflect/unknownable.h"
#include "protocol/ovtypes/number.h"
#include "protocol/ovtypes/value_converter.h"
#include "protocol/ovtypes/value_creator.h"

namespace reflect {

template <typename T>
struct OptionalTraits : std::false_type {};
template <typename E>
struct OptionalTraits<std::optional<E>> : std::true_type {
  using Element = E;
};

template <typename T>
struct VectorTraits : std::false_type {};
template <typename E, typename A>
struct VectorTraits<std::vector<E, A>> : std::true_type {
  using Element = E;
};

template <typename T>
struct MapTraits : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct MapTraits<std::map<K, V, C, A>> : std::true_type {
  using Key = K;
  using Element = V;
};

// The kind that stands for "no target at all"; the conversion refuses it.
template <typename T>
inline constexpr bool kIsInvalidTarget = std::is_same_v<T, std::nullptr_t>;

template <typename T>
inline constexpr bool kIsOptional = OptionalTraits<T>::value;
template <typename T>
inline constexpr bool kIsList = VectorTraits<T>::value;
template <typename T>
inline constexpr bool kIsMap = MapTraits<T>::value;
template <typename T>
struct TextMapTraits : std::false_type {};
template <typename V, typename C, typename A>
struct TextMapTraits<std::map<std::string, V, C, A>> : std::true_type {};
// A map whose keys are texts, the only maps that hold wire map values.
template <typename T>
inline constexpr bool kIsTextMap = TextMapTraits<T>::value;
// A holder of a value of any kind.
template <typename T>
inline constexpr bool kIsAnyHolder = std::is_same_v<T, std::any>;

template <typename T>
inline constexpr bool kIsBool = std::is_same_v<T, bool>;
template <typename T>
inline constexpr bool kIsText = std::is_same_v<T, std::string>;

// 8, 16, 32 and 64 bits; `long long` is the second 64-bit kind of the
// platform and is treated as the native word.
template <typename T>
inline constexpr bool kIsSignedInteger =
    std::is_same_v<T, signed char> || std::is_same_v<T, short> || std::is_same_v<T, int> ||
    std::is_same_v<T, long> || std::is_same_v<T, long long>;
template <typename T>
inline constexpr bool kIsUnsignedInteger =
    std::is_same_v<T, unsigned char> || std::is_same_v<T, unsigned short> ||
    std::is_same_v<T, unsigned int> || std::is_same_v<T, unsigned long> ||
    std::is_same_v<T, unsigned long long>;
template <typename T>
inline constexpr bool kIsFloat = std::is_same_v<T, float> || std::is_same_v<T, double>;
// The arbitrary-precision number (a handle, so it plays the role of a number
// reference). Its nullable form is std::optional<ovtypes::Number>.
template <typename T>
inline constexpr bool kIsBigNumber = std::is_same_v<T, ovtypes::Number>;

// Targets that can be absent: a null value makes them empty without error.
template <typename T>
inline constexpr bool kCanBeAbsent = kIsOptional<T> || kIsList<T> || kIsMap<T> || kIsAnyHolder<T>;

// Records bound to attribute names by a field table: a static member function
// `OvsdkFields()` returning reflect::Fields(...) (field_table.h).
template <typename T>
concept Record = requires {
  T::OvsdkFields();
};

template <typename T>
inline constexpr bool kIsValueConverter = std::is_base_of_v<ovtypes::ValueConverter, T>;
template <typename T>
inline constexpr bool kIsValueCreator = std::is_base_of_v<ovtypes::ValueCreator, T>;
template <typename T>
inline constexpr bool kIsUnknownable = std::is_base_of_v<Unknownable, T>;
template <typename T>
inline constexpr bool kIsNullable = std::is_base_of_v<Nullable, T>;

// The kind's name as messages print it ("which is a %s", "(%s)").
template <typename T>
const char* KindName() {
  if constexpr (kIsInvalidTarget<T>) {
    return "invalid";
  } else if constexpr (kIsBool<T>) {
    return "bool";
  } else if constexpr (kIsText<T>) {
    return "string";
  } else if constexpr (kIsSignedInteger<T>) {
    return "signed integer";
  } else if constexpr (kIsUnsignedInteger<T>) {
    return "unsigned integer";
  } else if constexpr (kIsFloat<T>) {
    return "float";
  } else if constexpr (kIsBigNumber<T>) {
    return "number";
  } else if constexpr (kIsOptional<T>) {
    return "optional";
  } else if constexpr (kIsList<T>) {
    return "list";
  } else if constexpr (kIsMap<T>) {
    return "map";
  } else if constexpr (kIsAnyHolder<T>) {
    return "any";
  } else if constexpr (std::is_pointer_v<T>) {
    return "pointer";
  } else if constexpr (Record<T>) {
    return "record";
  } else if constexpr (std::is_class_v<T>) {
    return "class";
  } else {
    return "unsupported";
  }
}

}  // namespace reflect
