/*
 * Implements the reading side of Value: payload access, known-ness, text form, single steps
 * inwards and deep copies, plus finding the common type of several values. Type and payload are
 * examined separately, because a value may be null or unknown, or be dynamic and hold a payload of
 * another kind. Nested values are handled by recursion, with the methods calling themselves on
 * each element. Nothing here changes a value; Copy builds a new one through the checked
 * construction.
 */
#include "protocol/ovtypes/value.h"

#include "common/text.h"
#include "protocol/ovtypes/attribute_path_step.h"
#include "protocol/ovtypes/errors.h"
#include "protocol/ovtypes/payload.h"
#include "protocol/ovtypes/value_children.h"
#include "protocol/ovtypes/value_comparison.h"

namespace ovtypes {
namespace {

// Precondition: the type is valid, since Kind() requires it. DynamicPseudoType falls to the
// default and does not count as a collection.
bool IsCollection(const Type& type) {
  switch (type.Kind()) {
    case TypeKind::kList:
    case TypeKind::kSet:
    case TypeKind::kTuple:
    case TypeKind::kMap:
    case TypeKind::kObject:
      return true;
    default:
      return false;
  }
}

// Works together with Value::String: that method writes the type and the angle brackets, this one
// the content, and elements go back through String. A map of Bool with k set to true gives
// ovtypes.Map[ovtypes.Bool]<"k":ovtypes.Bool<"true">>. A null or unknown payload would add
// nothing, so String deals with both beforehand.
void AppendPayloadText(std::string& out, const Value& value) {
  if (const std::string* text = value.StringPayload()) {
    out += '"' + *text + '"';
  } else if (const Number* number = value.NumberPayload()) {
    out += '"' + number->GeneralText() + '"';
  } else if (const bool* boolean = value.BoolPayload()) {
    out += *boolean ? "\"true\"" : "\"false\"";
  } else if (const std::vector<Value>* list = value.ListPayload()) {
    for (size_t i = 0; i < list->size(); ++i) {
      if (i > 0) out += ", ";
      out += (*list)[i].String();
    }
  } else if (const std::map<std::string, Value>* map = value.MapPayload()) {
    bool first = true;
    for (const auto& [key, element] : *map) {
      if (!first) out += ", ";
      first = false;
      out += '"' + key + "\":" + element.String();
    }
  }
}

// Used when the type admits the step but the payload is of another kind. It is a different error
// from ErrInvalidStep(), so callers can tell a wrong path from a value that does not fit its type.
zestor::Error StepPayloadMismatch(const Value& value, const char* expected) {
  return zestor::Error::New(zestor::Format(
      "can't apply a step to %s: expected a %s payload, got %s", value.Type().String().c_str(),
      expected, internal::PayloadKindName(value.payload())));
}

// The payload copied deeply, as a construction payload.
Payload CopyPayload(const Value& value) {
  // Null and unknown have to be ruled out first: no payload accessor answers for them, and they
  // would otherwise reach the unchecked map dereference at the end.
  if (value.IsNull()) return nullptr;
  if (!value.IsKnown()) return UnknownValue;
  if (const std::string* text = value.StringPayload()) return *text;
  if (const Number* number = value.NumberPayload()) return *number;
  if (const bool* boolean = value.BoolPayload()) return *boolean;
  if (const std::vector<Value>* list = value.ListPayload()) {
    std::vector<Value> copy;
    copy.reserve(list->size());
    for (const Value& element : *list) copy.push_back(element.Copy());
    return copy;
  }
  // The other six payload kinds have returned by now, so only a map is left and MapPayload()
  // cannot be null.
  std::map<std::string, Value> copy;
  for (const auto& [key, element] : *value.MapPayload()) copy.emplace(key, element.Copy());
  return copy;
}

}  // namespace

// The variant holds a shared pointer and not the vector, so this unwraps two layers. The result is
// owned by the shared storage and is valid only while some Value still holds it.
const std::vector<Value>* Value::ListPayload() const {
  const ListPtr* list = std::get_if<ListPtr>(&payload_);
  return list ? list->get() : nullptr;
}

const std::map<std::string, Value>* Value::MapPayload() const {
  const MapPtr* map = std::get_if<MapPtr>(&payload_);
  return map ? map->get() : nullptr;
}

bool Value::IsFullyKnown() const {
  if (!IsKnown()) return false;
  // The type is tested before IsCollection because Kind() needs a valid type. A null collection
  // has no elements to look at and counts as fully known.
  if (IsNull() || !type_ || !IsCollection(type_)) return true;
  if (const std::vector<Value>* list = ListPayload()) {
    for (const Value& element : *list) {
      if (!element.IsFullyKnown()) return false;
    }
  } else if (const std::map<std::string, Value>* map = MapPayload()) {
    for (const auto& [key, element] : *map) {
      if (!element.IsFullyKnown()) return false;
    }
  }
  return true;
}

std::string Value::String() const {
  // The absent type is handled first, as everything below prints or inspects the type.
  if (!type_) return "invalid typeless ovtypes.Value<>";
  std::string out = type_.String();
  if (IsNull()) return out + "<null>";
  if (!IsKnown()) return out + "<unknown>";
  if (type_.Kind() == TypeKind::kDynamicPseudoType) return "";
  out += '<';
  AppendPayloadText(out, *this);
  out += '>';
  return out;
}

zestor::Result<Value> Value::ApplyOrvane5AttributePathStep(const AttributePathStep& step) const {
  // A null or unknown value has nothing inside it to step into, whatever its type says.
  if (!type_ || IsNull() || !IsKnown()) return ErrInvalidStep();
  const TypeKind kind = type_.Kind();
  if (const auto* name = step.As<AttributeName>()) {
    if (kind != TypeKind::kObject) return ErrInvalidStep();
    const auto* map = MapPayload();
    if (map == nullptr) return StepPayloadMismatch(*this, "std::map<std::string, ovtypes.Value>");
    const auto it = map->find(name->name);
    if (it == map->end()) return ErrInvalidStep();
    return it->second;
  }
  if (const auto* key = step.As<ElementKeyString>()) {
    if (kind != TypeKind::kMap) return ErrInvalidStep();
    const auto* map = MapPayload();
    if (map == nullptr) return StepPayloadMismatch(*this, "std::map<std::string, ovtypes.Value>");
    const auto it = map->find(key->key);
    if (it == map->end()) return ErrInvalidStep();
    return it->second;
  }
  if (const auto* index = step.As<ElementKeyInt>()) {
    if (kind != TypeKind::kList && kind != TypeKind::kTuple) return ErrInvalidStep();
    const auto* list = ListPayload();
    if (list == nullptr) return StepPayloadMismatch(*this, "std::vector<ovtypes.Value>");
    // The sign is tested before the cast, so only a non-negative index is converted to unsigned:
    // with three elements 0 to 2 pass, while -1 and 3 are invalid steps.
    if (index->index < 0 || static_cast<uint64_t>(index->index) >= list->size()) {
      return ErrInvalidStep();
    }
    return (*list)[static_cast<size_t>(index->index)];
  }
  // The three other step kinds have returned above, so the step must hold an ElementKeyValue here;
  // a new kind of step needs its own branch before this line.
  const auto& wanted = step.As<ElementKeyValue>()->value;
  if (kind != TypeKind::kSet) return ErrInvalidStep();
  const auto* list = ListPayload();
  if (list == nullptr) return StepPayloadMismatch(*this, "std::vector<ovtypes.Value>");
  // A set has no keys, so its elements are searched in order for one deeply equal to the wanted
  // value. A comparison that fails ends the search with its own error.
  for (const Value& element : *list) {
    ZESTOR_ASSIGN_OR_RETURN(const bool equal, internal::DeepEqual(wanted, element));
    if (equal) return element;
  }
  return ErrInvalidStep();
}

Value Value::Copy() const {
  if (!type_) return Value();
  // Rebuilding through the checked construction validates the copy against the same type, and
  // nested elements have already been through it in their own Copy.
  zestor::Result<Value> copy = NewValueChecked(type_, CopyPayload(*this));
  if (!copy.ok()) zestor::Panic(copy.error().Message());
  return std::move(copy).value();
}

zestor::Result<Type> TypeFromElements(const std::vector<Value>& values) {
  // With no elements there is no type to agree on, so the answer is the dynamic type and front()
  // is never called on an empty vector.
  if (values.empty()) return DynamicPseudoType();
  const Type& first = values.front().Type();
  for (const Value& value : values) {
    // Comparison is exact, so a List of String and a List of DynamicPseudoType do not agree, even
    // though one is usable as the other.
    if (!value.Type().Equal(first)) {
      return zestor::Error::New("elements do not all have the same types");
    }
  }
  return first;
}

}  // namespace ovtypes
