// AttributePathStep: one step of an AttributePath. A closed set of four kinds:
//   AttributeName     an object attribute         AttributeName("a")
//   ElementKeyString  a map element by key        ElementKeyString("k")
//   ElementKeyInt     a list or tuple element     ElementKeyInt(3)
//   ElementKeyValue   the set element equal to    ElementKeyValue(<value text>)
// Names and keys print as they are, without escaping.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "protocol/ovtypes/value.h"

namespace ovtypes {

struct AttributeName {
  explicit AttributeName(std::string name) : name(std::move(name)) {}
  std::string name;
};

struct ElementKeyString {
  explicit ElementKeyString(std::string key) : key(std::move(key)) {}
  std::string key;
};

struct ElementKeyInt {
  explicit ElementKeyInt(int64_t index) : index(index) {}
  int64_t index;
};

struct ElementKeyValue {
  explicit ElementKeyValue(Value value) : value(std::move(value)) {}
  Value value;
};

class AttributePathStep {
 public:
  using Variant = std::variant<AttributeName, ElementKeyString, ElementKeyInt, ElementKeyValue>;

  AttributePathStep(AttributeName step) : step_(std::move(step)) {}     // NOLINT
  AttributePathStep(ElementKeyString step) : step_(std::move(step)) {}  // NOLINT
  AttributePathStep(ElementKeyInt step) : step_(step) {}                // NOLINT
  AttributePathStep(ElementKeyValue step) : step_(std::move(step)) {}   // NOLINT

  // The step as T, or null when it is of another kind.
  template <typename T>
  const T* As() const {
    return std::get_if<T>(&step_);
  }
  const Variant& variant() const { return step_; }

  // Same kind and equal text, integer or (Value::Equal) value.
  bool Equal(const AttributePathStep& other) const;
  // The text form: AttributeName("a"), ElementKeyInt(3), ...
  std::string String() const;
  // The kind's name as %T prints it: "ovtypes.AttributeName", ...
  const char* TypeName() const;

 private:
  Variant step_;
};

}  // namespace ovtypes
