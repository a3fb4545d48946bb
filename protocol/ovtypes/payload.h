// Payload: what NewValue / NewValueChecked accept to build a value. A Payload
// is made implicitly from a native kind and remembers which kind it was made
// from, so construction errors can name it:
//   nullptr                      null (any type)
//   UnknownValue                 unknown (any type)
//   std::string, const char*,    String (an absent optional: null)
//     std::optional<std::string>
//   Number, std::optional<Number>, the signed and unsigned integers of 8, 16,
//     32 and 64 bits and long long / unsigned long long, double, and each of
//     those as std::optional                       Number (absent: null)
//   bool, std::optional<bool>    Bool (absent: null)
//   std::vector<Value>           List, Set, Tuple
//   std::map<std::string, Value> Map, Object
//   const ValueCreator&          asked for its payload first
// DynamicPseudoType accepts every kind above.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "common/result.h"
#include "protocol/ovtypes/number.h"
#include "protocol/ovtypes/type.h"
#include "protocol/ovtypes/value.h"

namespace ovtypes {

class ValueCreator;

namespace internal {
// The integer kinds and their names, plain and as std::optional.
template <typename T>
constexpr const char* IntegerKindName(bool optional) {
  if constexpr (std::is_same_v<T, signed char>) {
    return optional ? "std::optional<int8_t>" : "int8_t";
  } else if constexpr (std::is_same_v<T, short>) {
    return optional ? "std::optional<int16_t>" : "int16_t";
  } else if constexpr (std::is_same_v<T, int>) {
    return optional ? "std::optional<int32_t>" : "int32_t";
  } else if constexpr (std::is_same_v<T, long>) {
    return optional ? "std::optional<int64_t>" : "int64_t";
  } else if constexpr (std::is_same_v<T, long long>) {
    return optional ? "std::optional<long long>" : "long long";
  } else if constexpr (std::is_same_v<T, unsigned char>) {
    return optional ? "std::optional<uint8_t>" : "uint8_t";
  } else if constexpr (std::is_same_v<T, unsigned short>) {
    return optional ? "std::optional<uint16_t>" : "uint16_t";
  } else if constexpr (std::is_same_v<T, unsigned int>) {
    return optional ? "std::optional<uint32_t>" : "uint32_t";
  } else if constexpr (std::is_same_v<T, unsigned long>) {
    return optional ? "std::optional<uint64_t>" : "uint64_t";
  } else {
    return optional ? "std::optional<unsigned long long>" : "unsigned long long";
  }
}

template <typename T>
inline constexpr bool kIsPayloadInteger =
    std::is_same_v<T, signed char> || std::is_same_v<T, short> || std::is_same_v<T, int> ||
    std::is_same_v<T, long> || std::is_same_v<T, long long> || std::is_same_v<T, unsigned char> ||
    std::is_same_v<T, unsigned short> || std::is_same_v<T, unsigned int> ||
    std::is_same_v<T, unsigned long> || std::is_same_v<T, unsigned long long>;
}  // namespace internal

class Payload {
 public:
  // What the payload stands for, as far as type acceptance goes.
  enum class Category { kNull, kUnknown, kCreator, kString, kNumber, kBool, kList, kMap };

  Payload(std::nullptr_t);  // NOLINT: implicit by design
  Payload(UnknownValueMarker);
  Payload(std::string text);
  Payload(const char* text);
  Payload(std::optional<std::string> text);
  Payload(Number number);
  Payload(std::optional<Number> number);
  template <typename T>
  requires internal::kIsPayloadInteger<T> Payload(T integer);
  template <typename T>
  requires internal::kIsPayloadInteger<T> Payload(std::optional<T> integer);
  Payload(double number);
  Payload(std::optional<double> number);
  Payload(bool boolean);
  Payload(std::optional<bool> boolean);
  Payload(std::vector<Value> list);
  Payload(std::map<std::string, Value> map);
  // Refers to `creator`, which must outlive the Payload.
  Payload(const ValueCreator& creator);

  Category category() const { return category_; }
  // The native kind it was made from, as messages name it ("std::string").
  const char* kind_name() const { return kind_name_; }
  // An optional that was absent (the category tells which kind).
  bool absent() const { return std::holds_alternative<std::monostate>(storage_); }

  using Storage =
      std::variant<std::monostate, std::string, Number, double, bool, std::vector<Value>,
                   std::map<std::string, Value>, const ValueCreator*>;
  const Storage& storage() const { return storage_; }
  Storage& storage() { return storage_; }

 private:
  // An absent payload of the category; constructors fill storage_ in place.
  Payload(Category category, const char* kind_name) : category_(category), kind_name_(kind_name) {}
  static Payload FromInteger(const char* kind_name, bool is_signed, uint64_t bits);
  static Payload AbsentInteger(const char* kind_name);
  // The integer's two's-complement bits (sign-extended for signed kinds).
  template <typename T>
  static uint64_t IntegerBits(T integer) {
    if constexpr (std::is_signed_v<T>) {
      return static_cast<uint64_t>(static_cast<int64_t>(integer));
    } else {
      return static_cast<uint64_t>(integer);
    }
  }

  Category category_;
  const char* kind_name_;  // a string literal
  Storage storage_;
};

// Builds a value of `type` from `payload`, checking the payload against the
// type. The errors name the offending spot through AttributePathError where
// there is one ("AttributeName(\"a\"): can't use ovtypes.Number as ovtypes.String").
// Never panics: safe for input from outside.
zestor::Result<Value> NewValueChecked(const Type& type, Payload payload);

// As NewValueChecked, for payloads the program itself built: an invalid
// payload is a programming error and stops the process with the message.
Value NewValue(const Type& type, Payload payload);

template <typename T>
requires internal::kIsPayloadInteger<T> Payload::Payload(T integer)
    : Payload(FromInteger(internal::IntegerKindName<T>(false), std::is_signed_v<T>,
                          IntegerBits(integer))) {}

template <typename T>
requires internal::kIsPayloadInteger<T> Payload::Payload(std::optional<T> integer)
    : Payload(integer.has_value() ? FromInteger(internal::IntegerKindName<T>(true),
                                                std::is_signed_v<T>, IntegerBits(*integer))
                                  : AbsentInteger(internal::IntegerKindName<T>(true))) {}

}  // namespace ovtypes
