// Value::As: copying a value's payload into native targets.
#include "common/text.h"
#include "protocol/ovtypes/native_type_name.h"
#include "protocol/ovtypes/value.h"

namespace ovtypes {
namespace {

using zestor::Error;

// Built on the first call and shared from then on; C++ makes that initialization safe when several
// threads read values at once. Callers return it by value, so each hands out its own copy.
const Error& UnknownError() {
  static const Error error = Error::New("unmarshaling unknown values is not supported");
  return error;
}

// Target appears in no parameter, so callers must spell it out. The message names the pointer
// type, Target*, as UnsupportedTarget's does.
template <typename Target>
Error Mismatch(const Value& value, const char* expected, const char* separator = ", ") {
  return Error::New(zestor::Format("can't unmarshal %s into %s%sexpected %s",
                                   value.Type().String().c_str(),
                                   NativeTypeName(typeid(Target*)).c_str(), separator, expected));
}

// The optional targets: null gives absent, anything else is read as for the
// plain target; on failure the target is left as it was.
template <typename T>
Error AsOptional(const Value& value, std::optional<T>* target) {
  if (!value.IsKnown()) return UnknownError();
  // Null has to be caught before the plain overload runs: that one would turn a null String into
  // "", and the optional would then hold an empty text instead of being absent.
  if (value.IsNull()) {
    target->reset();
    return Error();
  }
  // Reading into a local is what keeps the target intact when the plain As fails, since the macro
  // returns before the assignment.
  T inner{};
  ZESTOR_RETURN_IF_ERROR(value.As(&inner));
  *target = std::move(inner);
  return Error();
}

}  // namespace

// The unknown check comes first so that an unknown value reports the same error here as for a
// supported target.
Error Value::UnsupportedTarget(const char* target_name) const {
  if (!IsKnown()) return UnknownError();
  return Error::New(
      zestor::Format("can't unmarshal into %s, needs FromOrvane5Value method", target_name));
}

Error Value::As(ValueConverter* target) const { return target->FromOrvane5Value(*this); }

Error Value::As(std::string* target) const {
  if (!IsKnown()) return UnknownError();
  if (IsNull()) {
    target->clear();
    return Error();
  }
  const std::string* text = StringPayload();
  // The test looks at the stored payload, not the declared type, so a DynamicPseudoType value
  // holding text is read too.
  if (text == nullptr) return Mismatch<std::string>(*this, "string");
  *target = *text;
  return Error();
}

// Only a stored text is moved; null, unknown and other kinds fall back to As and its results. The
// value stays a known, non-null text afterwards.
Error Value::TakeText(std::string* target) && {
  std::string* text = std::get_if<std::string>(&payload_);
  if (text == nullptr) return As(target);
  *target = std::move(*text);
  return Error();
}

Error Value::As(Number* target) const {
  if (!IsKnown()) return UnknownError();
  // Null becomes positive zero, which the caller can't tell from a real 0; the optional overload
  // keeps them apart.
  if (IsNull()) {
    *target = Number();
    return Error();
  }
  const Number* number = NumberPayload();
  if (number == nullptr) return Mismatch<Number>(*this, "ovtypes.Number");
  *target = *number;
  return Error();
}

Error Value::As(bool* target) const {
  if (!IsKnown()) return UnknownError();
  if (IsNull()) {
    *target = false;
    return Error();
  }
  const bool* boolean = BoolPayload();
  if (boolean == nullptr) return Mismatch<bool>(*this, "boolean");
  *target = *boolean;
  return Error();
}

Error Value::As(std::vector<Value>* target) const {
  if (!IsKnown()) return UnknownError();
  if (IsNull()) {
    target->clear();
    return Error();
  }
  // List, Set and Tuple share this payload kind, so each is accepted. The vector is copied, but
  // containers nested in its elements stay shared.
  const std::vector<Value>* list = ListPayload();
  if (list == nullptr) {
    return Mismatch<std::vector<Value>>(*this, "std::vector<ovtypes.Value>", " ");
  }
  *target = *list;
  return Error();
}

Error Value::As(std::map<std::string, Value>* target) const {
  if (!IsKnown()) return UnknownError();
  if (IsNull()) {
    target->clear();
    return Error();
  }
  // Serves Map and Object alike, as both store a map payload.
  const std::map<std::string, Value>* map = MapPayload();
  if (map == nullptr) {
    return Mismatch<std::map<std::string, Value>>(*this, "std::map<std::string, ovtypes.Value>");
  }
  *target = *map;
  return Error();
}

Error Value::As(std::optional<std::string>* target) const { return AsOptional(*this, target); }
Error Value::As(std::optional<Number>* target) const { return AsOptional(*this, target); }
Error Value::As(std::optional<bool>* target) const { return AsOptional(*this, target); }
Error Value::As(std::optional<std::vector<Value>>* target) const {
  return AsOptional(*this, target);
}
Error Value::As(std::optional<std::map<std::string, Value>>* target) const {
  return AsOptional(*this, target);
}

}  // namespace ovtypes
