// Value: an immutable wire value, a Type plus a payload. A value is null (no
// payload), unknown (the UnknownValue marker) or known, with a payload that
// fits its type:
//   String             text               Number   ovtypes::Number (never NaN)
//   Bool               bool               List, Set, Tuple   list of Value
//   Map, Object        map text -> Value (ascending byte order of keys)
//   DynamicPseudoType  any one of those payloads; the type stays dynamic
// Containers are shared between copies, so a Value is cheap to copy and safe
// to read from any number of threads. The default-constructed Value is the
// zero value: no type and no payload.
//
// Values are made with NewValue / NewValueChecked (payload.h).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "common/result.h"
#include "protocol/ovtypes/native_type_name.h"
#include "protocol/ovtypes/number.h"
#include "protocol/ovtypes/type.h"
#include "protocol/ovtypes/value_converter.h"

namespace ovtypes {

class AttributePathStep;
struct ValueDiff;

// The payload of an unknown value.
struct UnknownValueMarker {
  unsigned char zero = 0;
  bool operator==(const UnknownValueMarker&) const = default;
};
inline constexpr UnknownValueMarker UnknownValue{};

class Value {
 public:
  // The zero value: no type, no payload.
  Value() = default;

  // The type; absent only for the zero value.
  const ovtypes::Type& Type() const { return type_; }
  bool IsNull() const { return std::holds_alternative<std::monostate>(payload_); }
  // Not unknown (a null value is known).
  bool IsKnown() const { return !std::holds_alternative<UnknownValueMarker>(payload_); }
  // Known, and for List, Set, Tuple, Map and Object every element fully known.
  bool IsFullyKnown() const;

  // Payload accessors: null unless the payload is of that kind.
  const std::string* StringPayload() const { return std::get_if<std::string>(&payload_); }
  const Number* NumberPayload() const { return std::get_if<Number>(&payload_); }
  const bool* BoolPayload() const { return std::get_if<bool>(&payload_); }
  const std::vector<Value>* ListPayload() const;
  const std::map<std::string, Value>* MapPayload() const;

  // Fill a native target. Null gives the target's empty value (absent for the
  // optional targets); unknown fails; a payload of another kind fails. A
  // ValueConverter target receives the value whatever its state.
  zestor::Error As(std::string* target) const;
  zestor::Error As(std::optional<std::string>* target) const;
  zestor::Error As(Number* target) const;
  zestor::Error As(std::optional<Number>* target) const;
  zestor::Error As(bool* target) const;
  zestor::Error As(std::optional<bool>* target) const;
  zestor::Error As(std::vector<Value>* target) const;
  zestor::Error As(std::optional<std::vector<Value>>* target) const;
  zestor::Error As(std::map<std::string, Value>* target) const;
  zestor::Error As(std::optional<std::map<std::string, Value>>* target) const;
  zestor::Error As(ValueConverter* target) const;
  // As(std::string*), moving the text out instead of copying it: for a value
  // about to be dropped. Leaves an empty text behind.
  zestor::Error TakeText(std::string* target) &&;
  // Any other target: "can't unmarshal into %T, needs FromOrvane5Value method".
  template <typename T>
  requires(!std::is_base_of_v<ValueConverter, T>) zestor::Error As(T* target)
  const;

  // Same type (Type::Equal) and no difference found by the deep comparison.
  // Stops at the first difference; a comparison error counts as unequal.
  bool Equal(const Value& other) const;
  // Every difference between this value (value1) and `other` (value2).
  // (ValueDiff is defined in value_diff.h.)
  zestor::Result<std::vector<ValueDiff>> Diff(const Value& other) const;

  // A deep copy. Panics if the copy does not validate (a programming error).
  Value Copy() const;

  // "ovtypes.String<\"hi\">", "ovtypes.List[ovtypes.Bool]<ovtypes.Bool<\"true\">>",
  // "ovtypes.Number<null>", "ovtypes.Bool<unknown>", ...
  std::string String() const;

  // The value one step further in, or ErrInvalidStep().
  zestor::Result<Value> ApplyOrvane5AttributePathStep(const AttributePathStep& step) const;

  // The MessagePack form of this value against `type` (defined with the
  // MessagePack codec).
  zestor::Result<std::string> MarshalMsgPack(const ovtypes::Type& type) const;

  // The stored payload kinds.
  using ListPtr = std::shared_ptr<const std::vector<Value>>;
  using MapPtr = std::shared_ptr<const std::map<std::string, Value>>;
  using Storage =
      std::variant<std::monostate, UnknownValueMarker, std::string, Number, bool, ListPtr, MapPtr>;

  // The raw payload, for code that switches over its kinds.
  const Storage& payload() const { return payload_; }

 private:
  friend struct ValueFactory;
  Value(ovtypes::Type type, Storage payload)
      : type_(std::move(type)), payload_(std::move(payload)) {}
  zestor::Error UnsupportedTarget(const char* target_name) const;

  ovtypes::Type type_;
  Storage payload_;
};

// The common type of `values`: DynamicPseudoType for none; else every value's
// type must be Equal to the first one's ("elements do not all have the same
// types").
zestor::Result<Type> TypeFromElements(const std::vector<Value>& values);

template <typename T>
requires(!std::is_base_of_v<ValueConverter, T>) zestor::Error Value::As(T* /*target*/)
const { return UnsupportedTarget(NativeTypeName(typeid(T*)).c_str()); }

}  // namespace ovtypes
