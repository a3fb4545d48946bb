// Values of the configuration language as the documentation test reads them
// from the function pages: the literals an author writes (null, booleans,
// numbers, strings, lists, maps), with what the test needs of them: their
// JSON form for zestor-call and whether they fit a variable's declared type.
// Test code only; never linked into zestor-call.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"

namespace zestor::docs {

struct ConfigValue {
  enum class Kind { kNull, kBool, kNumber, kString, kList, kMap };

  Kind kind = Kind::kNull;
  bool boolean = false;
  // A number's literal text as written (JSON number syntax), or a string's
  // UTF-8 text after escapes and NFC normalisation.
  std::string text;
  std::vector<ConfigValue> elements;  // of a list, or the values of a map
  std::vector<std::string> keys;      // of a map, one per element, in written order

  static ConfigValue Null() { return {}; }
  static ConfigValue Bool(bool value) {
    ConfigValue v;
    v.kind = Kind::kBool;
    v.boolean = value;
    return v;
  }
  static ConfigValue Number(std::string literal) {
    ConfigValue v;
    v.kind = Kind::kNumber;
    v.text = std::move(literal);
    return v;
  }
  static ConfigValue String(std::string text) {
    ConfigValue v;
    v.kind = Kind::kString;
    v.text = std::move(text);
    return v;
  }
};

// The value as one JSON text: numbers keep their literal, strings are
// escaped, lists become arrays and maps objects.
std::string ToJson(const ConfigValue& value);

// Whether `value` is a value of the declared variable type `type` ("string",
// "number", "bool", "list(string)", "map(string)" or "any"), null included.
// The pages' inputs are already of their variable's type, so that the host's
// conversion of variables never comes into play; an input that is not, or a
// type outside this list, is an error naming the problem.
Error CheckDeclaredType(const ConfigValue& value, std::string_view type);

}  // namespace zestor::docs
