// Value::MarshalMsgPack: the MessagePack form of a value against an expected
// type. The expected type decides the form, not the value's own type; only a
// DynamicPseudoType slot writes the value's own type (as its JSON type form)
// in front of the value.
#include <mpfr.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

#include "common/text.h"
#include "protocol/ovtypes/attribute_path.h"
#include "protocol/ovtypes/msgpack_writer.h"
#include "protocol/ovtypes/native_type_name.h"
#include "protocol/ovtypes/payload.h"
#include "protocol/ovtypes/value.h"

namespace ovtypes {
namespace {

// The longest plain decimal text written for a number. The exponent range
// allows numbers whose plain notation runs to hundreds of millions of digits,
// more than any message can carry; such numbers fail to encode instead of
// filling memory.
constexpr int64_t kMaxNumberTextLength = 1 << 20;

// An upper bound of the characters in the plain decimal text of a finite,
// non-zero number: the decimal places its binary exponent reaches, plus the
// significant digits of the parse precision and room for sign and point.
int64_t PlainDecimalLengthBound(const Number& number) {
  const int64_t exponent = mpfr_get_exp(static_cast<mpfr_srcptr>(number.raw()));
  const int64_t places = std::llabs(exponent) * 30103 / 100000 + 1;
  return places + static_cast<int64_t>(number.Precision()) * 30103 / 100000 + 8;
}

// "prefix: <cause>" at `path` (or the cause's own path when it has one).
zestor::Error WrapAt(const AttributePath& path, const char* prefix, zestor::Error cause) {
  return path.NewError(zestor::Error::WrapPrefix(prefix, std::move(cause)));
}

// The native kind name of the payload a value holds, for messages.
std::string PayloadKindName(const Value& value) {
  const Value::Storage& payload = value.payload();
  if (std::holds_alternative<std::string>(payload)) return NativeTypeName(typeid(std::string));
  if (std::holds_alternative<Number>(payload)) return NativeTypeName(typeid(Number));
  if (std::holds_alternative<bool>(payload)) return NativeTypeName(typeid(bool));
  if (std::holds_alternative<Value::ListPtr>(payload)) {
    return NativeTypeName(typeid(std::vector<Value>));
  }
  if (std::holds_alternative<Value::MapPtr>(payload)) {
    return NativeTypeName(typeid(std::map<std::string, Value>));
  }
  return "std::nullptr_t";
}

zestor::Error UnexpectedPayload(const AttributePath& path, const Value& value, const Type& type,
                                const std::type_info& expected) {
  return path.NewErrorf("unexpected value type %s, %s values must be of type %s",
                        PayloadKindName(value).c_str(), type.String().c_str(),
                        NativeTypeName(expected).c_str());
}

class Encoder {
 public:
  explicit Encoder(std::string& out) : writer_(out) {}

  zestor::Error Encode(const Value& value, const Type& type, const AttributePath& path) {
    if (!type.IsValid()) return zestor::Error::New("unknown type " + type.String());
    if (type.Kind() == TypeKind::kDynamicPseudoType && !value.Type().Is(DynamicPseudoType())) {
      return EncodeDynamic(value, path);
    }
    if (!value.IsKnown()) {
      writer_.WriteFixExt1(0, 0);
      return {};
    }
    if (value.IsNull()) {
      writer_.WriteNil();
      return {};
    }
    switch (type.Kind()) {
      case TypeKind::kString: {
        const std::string* text = value.StringPayload();
        if (text == nullptr) return UnexpectedPayload(path, value, type, typeid(std::string));
        if (zestor::Error err = writer_.WriteString(*text)) {
          return WrapAt(path, "error encoding string value", err);
        }
        return {};
      }
      case TypeKind::kNumber: {
        const Number* number = value.NumberPayload();
        if (number == nullptr) return UnexpectedPayload(path, value, type, typeid(Number));
        return EncodeNumber(*number, path);
      }
      case TypeKind::kBool: {
        const bool* boolean = value.BoolPayload();
        if (boolean == nullptr) return UnexpectedPayload(path, value, type, typeid(bool));
        writer_.WriteBool(*boolean);
        return {};
      }
      case TypeKind::kList:
      case TypeKind::kSet:
        return EncodeListOrSet(value, type, path);
      case TypeKind::kTuple:
        return EncodeTuple(value, type, path);
      case TypeKind::kMap:
        return EncodeMap(value, type, path);
      case TypeKind::kObject:
        return EncodeObject(value, type, path);
      case TypeKind::kDynamicPseudoType:
        break;
    }
    // A known value whose own type is DynamicPseudoType has no form of its own.
    return zestor::Error::New("unknown type " + type.String());
  }

 private:
  zestor::Error EncodeDynamic(const Value& value, const AttributePath& path) {
    if (!value.Type().IsValid()) {
      return path.NewErrorf("error generating JSON for type %s: missing value type",
                            value.Type().String().c_str());
    }
    const std::string type_json = value.Type().MarshalJSON();
    if (zestor::Error err = writer_.WriteArrayHeader(2)) {
      return path.NewError(
          zestor::Error::Wrap("error encoding array length:  " + err.Message(), err));
    }
    if (zestor::Error err = writer_.WriteBinary(type_json)) {
      return WrapAt(path, "error encoding JSON type info", err);
    }
    if (zestor::Error err = Encode(value, value.Type(), path)) {
      return WrapAt(path, "error marshaling DynamicPseudoType value", err);
    }
    return {};
  }

  zestor::Error EncodeNumber(const Number& number, const AttributePath& path) {
    if (number.IsInf()) {
      writer_.WriteFloat64(number.IsNegative() ? -std::numeric_limits<double>::infinity()
                                               : std::numeric_limits<double>::infinity());
      return {};
    }
    if (const auto i = number.ToInt64(); i.accuracy == Number::Accuracy::kExact) {
      writer_.WriteInt(i.value);
      return {};
    }
    // Integers beyond int64 travel as decimal text even when a double holds them.
    if (const auto d = number.ToDouble();
        d.accuracy == Number::Accuracy::kExact && !number.IsInteger()) {
      writer_.WriteFloat64(d.value);
      return {};
    }
    if (PlainDecimalLengthBound(number) > kMaxNumberTextLength) {
      return WrapAt(
          path, "error encoding number string value",
          zestor::Error::New(zestor::Format(
              "%s needs more than %lld characters in plain decimal notation",
              number.GeneralText().c_str(), static_cast<long long>(kMaxNumberTextLength))));
    }
    // The reader parses number texts at 512 bits, so the digits must identify
    // the number at that precision at least: the shortest digits at a lower
    // precision (a double beyond int64, say) would read back as another number.
    const Number wide = number.Precision() < Number::kParsePrecision
                            ? number.WithPrecision(Number::kParsePrecision)
                            : number;
    if (zestor::Error err = writer_.WriteString(wide.ShortestDecimal())) {
      return WrapAt(path, "error encoding number string value", err);
    }
    return {};
  }

  zestor::Error EncodeListOrSet(const Value& value, const Type& type, const AttributePath& path) {
    const bool is_set = type.Kind() == TypeKind::kSet;
    const std::vector<Value>* list = ListPayloadOf(value);
    if (list == nullptr) return UnexpectedPayload(path, value, type, typeid(std::vector<Value>));
    if (zestor::Error err = writer_.WriteArrayHeader(list->size())) {
      return WrapAt(path, is_set ? "error encoding set length" : "error encoding list length", err);
    }
    for (size_t pos = 0; pos < list->size(); ++pos) {
      const Value& element = (*list)[pos];
      const AttributePath inner = is_set ? path.WithElementKeyValue(element)
                                         : path.WithElementKeyInt(static_cast<int64_t>(pos));
      ZESTOR_RETURN_IF_ERROR(Encode(element, type.ElementType(), inner));
    }
    return {};
  }

  zestor::Error EncodeTuple(const Value& value, const Type& type, const AttributePath& path) {
    const std::vector<Value>* list = ListPayloadOf(value);
    if (list == nullptr) return UnexpectedPayload(path, value, type, typeid(std::vector<Value>));
    const std::vector<Type>& types = type.ElementTypes();
    if (list->size() != types.size()) {
      // The header promises one item per element type; anything else would
      // write a form that no reader can take apart.
      return path.NewErrorf("error encoding tuple: %zu elements, type %s requires %zu elements",
                            list->size(), type.String().c_str(), types.size());
    }
    if (zestor::Error err = writer_.WriteArrayHeader(types.size())) {
      return WrapAt(path, "error encoding tuple length", err);
    }
    for (size_t pos = 0; pos < list->size(); ++pos) {
      ZESTOR_RETURN_IF_ERROR(
          Encode((*list)[pos], types[pos], path.WithElementKeyInt(static_cast<int64_t>(pos))));
    }
    return {};
  }

  zestor::Error EncodeMap(const Value& value, const Type& type, const AttributePath& path) {
    const std::map<std::string, Value>* map = MapPayloadOf(value);
    if (map == nullptr) {
      return UnexpectedPayload(path, value, type, typeid(std::map<std::string, Value>));
    }
    if (zestor::Error err = writer_.WriteMapHeader(map->size())) {
      return WrapAt(path, "error encoding map length", err);
    }
    for (const auto& [key, element] : *map) {
      const AttributePath inner = path.WithElementKeyString(key);
      if (zestor::Error err = writer_.WriteString(key)) {
        return WrapAt(path, "error encoding map key",
                      WrapAt(inner, "error encoding string value", err));
      }
      ZESTOR_RETURN_IF_ERROR(Encode(element, type.ElementType(), inner));
    }
    return {};
  }

  zestor::Error EncodeObject(const Value& value, const Type& type, const AttributePath& path) {
    const std::map<std::string, Value>* map = MapPayloadOf(value);
    if (map == nullptr) {
      return UnexpectedPayload(path, value, type, typeid(std::map<std::string, Value>));
    }
    const std::map<std::string, Type>& types = type.AttributeTypes();
    if (zestor::Error err = writer_.WriteMapHeader(types.size())) {
      return WrapAt(path, "error encoding object length", err);
    }
    for (const auto& [name, attribute_type] : types) {
      const AttributePath inner = path.WithAttributeName(name);
      const auto it = map->find(name);
      if (it == map->end()) return inner.NewErrorf("no value set");
      if (zestor::Error err = writer_.WriteString(name)) {
        return WrapAt(inner, "error encoding object key", err);
      }
      ZESTOR_RETURN_IF_ERROR(Encode(it->second, attribute_type, inner));
    }
    return {};
  }

  static const std::vector<Value>* ListPayloadOf(const Value& value) {
    const auto* list = std::get_if<Value::ListPtr>(&value.payload());
    return list != nullptr && *list != nullptr ? list->get() : nullptr;
  }
  static const std::map<std::string, Value>* MapPayloadOf(const Value& value) {
    const auto* map = std::get_if<Value::MapPtr>(&value.payload());
    return map != nullptr && *map != nullptr ? map->get() : nullptr;
  }

  MsgPackWriter writer_;
};

}  // namespace

zestor::Result<std::string> Value::MarshalMsgPack(const ovtypes::Type& type) const {
  std::string out;
  Encoder encoder(out);
  ZESTOR_RETURN_IF_ERROR(encoder.Encode(*this, type, AttributePath()));
  return out;
}

}  // namespace ovtypes
