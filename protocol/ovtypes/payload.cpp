#include "protocol/ovtypes/payload.h"

#include "protocol/ovtypes/value_creator.h"

namespace ovtypes {

Payload::Payload(std::nullptr_t) : Payload(Category::kNull, "std::nullptr_t", std::monostate{}) {}

Payload::Payload(UnknownValueMarker)
    : Payload(Category::kUnknown, "ovtypes.UnknownValueMarker", std::monostate{}) {}

Payload::Payload(std::string text) : Payload(Category::kString, "std::string", std::move(text)) {}

// A null pointer is an absent text.
Payload::Payload(const char* text)
    : Payload(Category::kString, "std::string", text ? Storage(std::string(text)) : Storage()) {}

Payload::Payload(std::optional<std::string> text)
    : Payload(Category::kString, "std::optional<std::string>",
              text ? Storage(std::move(*text)) : Storage()) {}

Payload::Payload(Number number) : Payload(Category::kNumber, "ovtypes.Number", std::move(number)) {}

Payload::Payload(std::optional<Number> number)
    : Payload(Category::kNumber, "std::optional<ovtypes.Number>",
              number ? Storage(std::move(*number)) : Storage()) {}

Payload::Payload(double number) : Payload(Category::kNumber, "double", number) {}

Payload::Payload(std::optional<double> number)
    : Payload(Category::kNumber, "std::optional<double>", number ? Storage(*number) : Storage()) {}

Payload::Payload(bool boolean) : Payload(Category::kBool, "bool", boolean) {}

Payload::Payload(std::optional<bool> boolean)
    : Payload(Category::kBool, "std::optional<bool>", boolean ? Storage(*boolean) : Storage()) {}

Payload::Payload(std::vector<Value> list)
    : Payload(Category::kList, "std::vector<ovtypes.Value>", std::move(list)) {}

Payload::Payload(std::map<std::string, Value> map)
    : Payload(Category::kMap, "std::map<std::string, ovtypes.Value>", std::move(map)) {}

Payload::Payload(const ValueCreator& creator)
    : Payload(Category::kCreator, "ovtypes.ValueCreator", &creator) {}

Payload Payload::FromInteger(const char* kind_name, bool is_signed, uint64_t bits) {
  Number number =
      is_signed ? Number::FromInt64(static_cast<int64_t>(bits)) : Number::FromUint64(bits);
  return Payload(Category::kNumber, kind_name, std::move(number));
}

Payload Payload::AbsentInteger(const char* kind_name) {
  return Payload(Category::kNumber, kind_name, std::monostate{});
}

}  // namespace ovtypes
