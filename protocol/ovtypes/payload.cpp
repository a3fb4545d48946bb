/*
 * Tags a native value with a category and the name of the native kind it came from, and keeps its
 * data in one variant. Each public constructor here first delegates to the private one, which
 * leaves the storage at std::monostate, and then emplaces the data if there is any. Storage left
 * at std::monostate is what absent() reports, so an absent optional keeps its category and kind
 * name.
 */
#include "protocol/ovtypes/payload.h"

#include "protocol/ovtypes/value_creator.h"

namespace ovtypes {

// Each constructor fills the storage in place: moving a whole Storage variant
// into the member trips a false "may be used uninitialized" in optimised
// sanitizer builds.

Payload::Payload(std::nullptr_t) : Payload(Category::kNull, "std::nullptr_t") {}

// Fills no storage, so absent() is true here just as for nullptr; only category() tells unknown
// from null.
Payload::Payload(UnknownValueMarker) : Payload(Category::kUnknown, "ovtypes.UnknownValueMarker") {}

Payload::Payload(std::string text) : Payload(Category::kString, "std::string") {
  storage_.emplace<std::string>(std::move(text));
}

// A null pointer is an absent text.
Payload::Payload(const char* text) : Payload(Category::kString, "std::string") {
  if (text != nullptr) storage_.emplace<std::string>(text);
}

Payload::Payload(std::optional<std::string> text)
    : Payload(Category::kString, "std::optional<std::string>") {
  if (text) storage_.emplace<std::string>(std::move(*text));
}

Payload::Payload(Number number) : Payload(Category::kNumber, "ovtypes.Number") {
  storage_.emplace<Number>(std::move(number));
}

Payload::Payload(std::optional<Number> number)
    : Payload(Category::kNumber, "std::optional<ovtypes.Number>") {
  if (number) storage_.emplace<Number>(std::move(*number));
}

Payload::Payload(double number) : Payload(Category::kNumber, "double") {
  storage_.emplace<double>(number);
}

Payload::Payload(std::optional<double> number)
    : Payload(Category::kNumber, "std::optional<double>") {
  if (number) storage_.emplace<double>(*number);
}

Payload::Payload(bool boolean) : Payload(Category::kBool, "bool") {
  storage_.emplace<bool>(boolean);
}

Payload::Payload(std::optional<bool> boolean) : Payload(Category::kBool, "std::optional<bool>") {
  if (boolean) storage_.emplace<bool>(*boolean);
}

Payload::Payload(std::vector<Value> list) : Payload(Category::kList, "std::vector<ovtypes.Value>") {
  storage_.emplace<std::vector<Value>>(std::move(list));
}

Payload::Payload(std::map<std::string, Value> map)
    : Payload(Category::kMap, "std::map<std::string, ovtypes.Value>") {
  storage_.emplace<std::map<std::string, Value>>(std::move(map));
}

Payload::Payload(const ValueCreator& creator)
    : Payload(Category::kCreator, "ovtypes.ValueCreator") {
  storage_.emplace<const ValueCreator*>(&creator);
}

// The integer arrives widened to 64 bits, so is_signed decides how they are read. An int8_t of -1
// comes in as 0xFFFFFFFFFFFFFFFF and is passed on as -1; the same bits from a uint64_t are passed
// on as 18446744073709551615.
Payload Payload::FromInteger(const char* kind_name, bool is_signed, uint64_t bits) {
  Payload payload(Category::kNumber, kind_name);
  payload.storage_.emplace<Number>(is_signed ? Number::FromInt64(static_cast<int64_t>(bits))
                                             : Number::FromUint64(bits));
  return payload;
}

// Leaves the storage empty, so an absent std::optional<int32_t> is still a kNumber payload.
Payload Payload::AbsentInteger(const char* kind_name) {
  return Payload(Category::kNumber, kind_name);
}

}  // namespace ovtypes
