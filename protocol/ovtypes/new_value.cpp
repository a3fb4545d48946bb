// Checked construction of values: the payload must be of a kind that the type
// accepts, and composite payloads must fit the type's parameters.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "common/text.h"
#include "protocol/ovtypes/attribute_path.h"
#include "protocol/ovtypes/payload.h"
#include "protocol/ovtypes/type_usability.h"
#include "protocol/ovtypes/value_creator.h"

namespace ovtypes {

// Builds values from checked parts; the only way besides the zero value.
struct ValueFactory {
  // Checks nothing itself, so callers must finish their checks before they hand over the payload.
  static Value Make(Type type, Value::Storage payload) {
    return Value(std::move(type), std::move(payload));
  }
};

namespace {

using zestor::Error;
using zestor::Format;
using zestor::Result;

std::vector<std::string> StringKinds() { return {"std::string", "std::optional<std::string>"}; }

// Gives 24 entries, each of the 12 names followed by its optional form. The order shows in error
// messages, and the tests compare those word for word.
std::vector<std::string> NumberKinds() {
  std::vector<std::string> kinds;
  for (const char* name :
       {"ovtypes.Number", "int8_t", "int16_t", "int32_t", "int64_t", "long long", "uint8_t",
        "uint16_t", "uint32_t", "uint64_t", "unsigned long long", "double"}) {
    kinds.emplace_back(name);
    kinds.push_back(std::string("std::optional<") + name + ">");
  }
  return kinds;
}

std::vector<std::string> BoolKinds() { return {"bool", "std::optional<bool>"}; }
std::vector<std::string> ListKinds() { return {"std::vector<ovtypes.Value>"}; }
std::vector<std::string> MapKinds() { return {"std::map<std::string, ovtypes.Value>"}; }

// Serves only the text of the refusal message; Accepts makes the decision. A change to one of the
// two switches needs the matching change in the other.
std::vector<std::string> AcceptedKinds(TypeKind kind) {
  switch (kind) {
    case TypeKind::kString:
      return StringKinds();
    case TypeKind::kNumber:
      return NumberKinds();
    case TypeKind::kBool:
      return BoolKinds();
    case TypeKind::kList:
    case TypeKind::kSet:
    case TypeKind::kTuple:
      return ListKinds();
    case TypeKind::kMap:
    case TypeKind::kObject:
      return MapKinds();
    case TypeKind::kDynamicPseudoType: {
      std::vector<std::string> kinds = StringKinds();
      // Appends the remaining lists in message order: strings, then numbers, bools, lists and
      // maps.
      for (auto* more : {NumberKinds, BoolKinds, ListKinds, MapKinds}) {
        for (std::string& k : more()) kinds.push_back(std::move(k));
      }
      return kinds;
    }
  }
  return {};
}

// "a", "a or b", "a, b, or c".
std::string JoinKinds(const std::vector<std::string>& kinds) {
  if (kinds.size() == 1) return kinds[0];
  if (kinds.size() == 2) return kinds[0] + " or " + kinds[1];
  std::string out;
  // Only an empty list or three and more names get here. An empty list gives an empty text.
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) out += ", ";
    if (i + 1 == kinds.size() && i > 0) out += "or ";
    out += kinds[i];
  }
  return out;
}

// Null, unknown and creator payloads are refused for every kind, so NewValueChecked has to deal
// with the first two before it asks here.
bool Accepts(TypeKind kind, Payload::Category category) {
  using C = Payload::Category;
  switch (kind) {
    case TypeKind::kString:
      return category == C::kString;
    case TypeKind::kNumber:
      return category == C::kNumber;
    case TypeKind::kBool:
      return category == C::kBool;
    case TypeKind::kList:
    case TypeKind::kSet:
    case TypeKind::kTuple:
      return category == C::kList;
    case TypeKind::kMap:
    case TypeKind::kObject:
      return category == C::kMap;
    case TypeKind::kDynamicPseudoType:
      return category == C::kString || category == C::kNumber || category == C::kBool ||
             category == C::kList || category == C::kMap;
  }
  return false;
}

// Whether `element` may stand where `expected` is wanted; errors are placed
// at the path of `step` (made only when needed).
template <typename MakeStep>
Error CheckUsable(const Value& element, const Type& expected, const MakeStep& step) {
  // A lambda, so that the step is built on failure only; for a set that step holds the element
  // itself.
  const auto path = [&] { return AttributePath().WithStep(step()); };
  // Must come first: the usability check below and the callers' comparisons of element types need
  // a type to work on.
  if (!element.Type()) return path().NewErrorf("missing value type");
  // Two outcomes count as failure: the question itself can end in an error, as with some objects
  // that have optional attributes, or it is answered with no. Both are reported at the element's
  // path.
  const Result<bool> usable = internal::CheckedUsableAs(element.Type(), expected);
  if (!usable.ok()) return path().NewError(usable.error());
  if (!*usable) {
    return path().NewErrorf("can't use %s as %s", element.Type().String().c_str(),
                            expected.String().c_str());
  }
  return Error();
}

// Moves the elements into shared, read-only storage without copying them.
Value::ListPtr ShareList(std::vector<Value> list) {
  return std::make_shared<const std::vector<Value>>(std::move(list));
}

Value::MapPtr ShareMap(std::map<std::string, Value> map) {
  return std::make_shared<const std::map<std::string, Value>>(std::move(map));
}

// List and Set: every element usable as the element type, all of one type.
Result<Value> FromListOrSet(const Type& type, std::vector<Value> list) {
  const bool is_set = type.Kind() == TypeKind::kSet;
  const Type& element_type = type.ElementType();
  // Points into an element of the list, so the list must stay unchanged until the loop is done. It
  // is moved only after the last use.
  const Type* first_type = nullptr;
  for (size_t pos = 0; pos < list.size(); ++pos) {
    const Value& element = list[pos];
    ZESTOR_RETURN_IF_ERROR(CheckUsable(element, element_type, [&] {
      // Sets have no positions, so the path names the element's value; for lists it names the
      // index, counted from 0.
      return is_set ? AttributePathStep(ElementKeyValue(element))
                    : AttributePathStep(ElementKeyInt(static_cast<int64_t>(pos)));
    }));
    if (first_type == nullptr) first_type = &element.Type();
    // Usability alone is not enough when the element type is dynamic. With String at 0 and Number
    // at 1, both pass the check above, but the second differs from the first and the list is
    // refused.
    if (!element.Type().Equal(*first_type)) {
      return Error::New(Format("%s must only contain one type of element, saw %s and %s",
                               is_set ? "sets" : "lists", first_type->String().c_str(),
                               element.Type().String().c_str()));
    }
  }
  // The value keeps the declared type, not the type found in the elements: a dynamic list of
  // strings remains a dynamic list.
  return ValueFactory::Make(type, ShareList(std::move(list)));
}

Result<Value> FromMap(const Type& type, std::map<std::string, Value> map) {
  const Type& element_type = type.ElementType();
  const Type* first_type = nullptr;
  // A std::map runs in key order, so the type to match is that of the smallest key. For {"b":
  // String, "a": Number} the message says it saw Number and then String.
  for (const auto& [key, element] : map) {
    // The init-capture gives the lambda a plain reference, since older language rules do not let
    // it capture a structured binding directly.
    ZESTOR_RETURN_IF_ERROR(CheckUsable(
        element, element_type, [&k = key] { return AttributePathStep(ElementKeyString(k)); }));
    if (first_type == nullptr) first_type = &element.Type();
    if (!element.Type().Equal(*first_type)) {
      return Error::New(Format("maps must only contain one type of element, saw %s and %s",
                               first_type->String().c_str(), element.Type().String().c_str()));
    }
  }
  return ValueFactory::Make(type, ShareMap(std::move(map)));
}

// A tuple kind pattern (or a dynamic list) takes any elements.
Result<Value> FromTuple(const Type& type, std::vector<Value> list) {
  if (type.Kind() == TypeKind::kTuple && type.HasParameters()) {
    const std::vector<Type>& element_types = type.ElementTypes();
    // Comes before the loop, which indexes element_types by the list's positions and would
    // otherwise run past its end for a longer list.
    if (list.size() != element_types.size()) {
      return Error::New(
          Format("can't create a ovtypes.Value with %zu elements, type %s requires "
                 "%zu elements",
                 list.size(), type.String().c_str(), element_types.size()));
    }
    // Each element is held against the type at its own position, so unlike in a list the elements
    // may differ in type.
    for (size_t pos = 0; pos < list.size(); ++pos) {
      ZESTOR_RETURN_IF_ERROR(CheckUsable(list[pos], element_types[pos], [&] {
        return AttributePathStep(ElementKeyInt(static_cast<int64_t>(pos)));
      }));
    }
  }
  return ValueFactory::Make(type, ShareList(std::move(list)));
}

// An object kind pattern (or a dynamic map) takes any attributes.
Result<Value> FromObject(const Type& type, std::map<std::string, Value> map) {
  if (type.Kind() == TypeKind::kObject && type.HasParameters()) {
    const auto& attribute_types = type.AttributeTypes();
    const auto& optional = type.OptionalAttributes();
    // Rebuilds the type without its optional attributes, so messages print the plain object form.
    // It runs only when a message is needed.
    const auto plain_type = [&] { return Object(attribute_types).String(); };
    // Missing attributes are reported before unknown keys. Given {a, c} for an object that
    // requires a and b, the error is about b, and c is never looked at. An optional attribute that
    // is left out stays out of the map; nothing is filled in for it.
    for (const auto& [name, attribute_type] : attribute_types) {
      if (!optional.contains(name) && !map.contains(name)) {
        return Error::New(
            Format("can't create a ovtypes.Value of type %s, required attribute %s not set",
                   plain_type().c_str(), zestor::Quote(name).c_str()));
      }
    }
    for (const auto& [name, attribute_value] : map) {
      const auto it = attribute_types.find(name);
      if (it == attribute_types.end()) {
        return Error::New(Format(
            "can't set a value on %s in ovtypes.NewValue, key not part of the object type %s",
            zestor::Quote(name).c_str(), plain_type().c_str()));
      }
      ZESTOR_RETURN_IF_ERROR(CheckUsable(attribute_value, it->second, [&n = name] {
        return AttributePathStep(AttributeName(n));
      }));
    }
  }
  return ValueFactory::Make(type, ShareMap(std::move(map)));
}

Result<Value> FromNumber(const Type& type, Payload::Storage storage) {
  // A double arrives unconverted, because NaN has to be turned into an error here:
  // Number::FromDouble would panic on it. Infinities pass. Other numeric payloads already hold a
  // Number.
  if (const double* d = std::get_if<double>(&storage)) {
    if (std::isnan(*d)) {
      return Error::New(Format("ovtypes.NewValue can't use NaN as a ovtypes.%s", type.KindName()));
    }
    return ValueFactory::Make(type, Number::FromDouble(*d));
  }
  return ValueFactory::Make(type, std::move(std::get<Number>(storage)));
}

}  // namespace

// The order of the checks decides which error a caller sees and what gets through: the type, the
// creator, null and unknown, the kind, absence, the element type, and last the contents.
Result<Value> NewValueChecked(const Type& type, Payload payload) {
  if (!type) return Error::New("ovtypes.NewValue can't create a value without a type");
  if (payload.category() == Payload::Category::kCreator) {
    // The payload holds only a pointer, so the creator has to outlive this call.
    const ValueCreator* creator = std::get<const ValueCreator*>(payload.storage());
    Result<Payload> created = creator->ToOrvane5Value();
    if (!created.ok()) {
      // Wrapping keeps the creator's error as the cause, so callers can still test for it.
      return Error::Wrap("error creating ovtypes.Value: " + created.error().Message(),
                         created.error());
    }
    // Creators are resolved once. If the result is another creator, Accepts refuses it below.
    payload = std::move(created).value();
  }
  // Null and unknown fit every type, even a list kind without an element type, because they return
  // before the kind and element checks.
  switch (payload.category()) {
    case Payload::Category::kNull:
      return ValueFactory::Make(type, std::monostate{});
    case Payload::Category::kUnknown:
      return ValueFactory::Make(type, UnknownValue);
    default:
      break;
  }
  if (!Accepts(type.Kind(), payload.category())) {
    return Error::New(Format(
        "ovtypes.NewValue can't use %s as a ovtypes.%s; expected types are: %s",
        payload.kind_name(), type.KindName(), JoinKinds(AcceptedKinds(type.Kind())).c_str()));
  }
  // Absent means an empty optional or a null C string. It becomes null only after the kind check,
  // so an empty std::optional<int64_t> is still refused for a String.
  if (payload.absent()) return ValueFactory::Make(type, std::monostate{});
  // List, set and map kinds without an element type are refused even for an empty payload. Tuple
  // and object kinds pass, as FromTuple and FromObject take any contents for them.
  if (!type.IsPrimitive() && !type.HasParameters() && type.Kind() != TypeKind::kTuple &&
      type.Kind() != TypeKind::kObject) {
    return Error::New(Format("ovtypes.NewValue can't create a value of %s without an element type",
                             type.String().c_str()));
  }

  // Refers to this function's own payload, so the parts can be moved out of it below.
  Payload::Storage& storage = payload.storage();
  switch (payload.category()) {
    case Payload::Category::kString:
      return ValueFactory::Make(type, std::move(std::get<std::string>(storage)));
    case Payload::Category::kNumber:
      return FromNumber(type, std::move(storage));
    case Payload::Category::kBool:
      return ValueFactory::Make(type, std::get<bool>(storage));
    case Payload::Category::kList: {
      auto& list = std::get<std::vector<Value>>(storage);
      if (type.Kind() == TypeKind::kList || type.Kind() == TypeKind::kSet) {
        return FromListOrSet(type, std::move(list));
      }
      // Serves tuples and the dynamic type; only a tuple with element types has its contents
      // checked.
      return FromTuple(type, std::move(list));
    }
    case Payload::Category::kMap: {
      auto& map = std::get<std::map<std::string, Value>>(storage);
      if (type.Kind() == TypeKind::kMap) return FromMap(type, std::move(map));
      return FromObject(type, std::move(map));
    }
    // Not reached for the five categories that Accepts lets through, as each has its case above.
    default:
      break;
  }
  return Error::New(Format("ovtypes.NewValue can't use %s as a ovtypes.%s", payload.kind_name(),
                           type.KindName()));
}

// For payloads known to fit: an error ends the program with its message. Use NewValueChecked where
// the payload may be wrong.
Value NewValue(const Type& type, Payload payload) {
  Result<Value> value = NewValueChecked(type, std::move(payload));
  if (!value.ok()) zestor::Panic(value.error().Message());
  return std::move(value).value();
}

}  // namespace ovtypes
