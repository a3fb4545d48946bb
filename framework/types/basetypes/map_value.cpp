/*
 * Implements the three-state map value and its factories. NewMapValue is the only way to put
 * elements in, and it admits only set handles whose type equals the element type; Equal, String
 * and ToOrvaneValue rely on that when they dereference elements. The element type is kept in the
 * null and unknown states too, because the wire value is typed in each of them.
 */
#include "framework/types/basetypes/map_value.h"

#include "common/text.h"
#include "framework/types/basetypes/map_type.h"
#include "framework/types/basetypes/missing_type.h"
#include "framework/types/basetypes/must.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes {

bool MapValue::Equal(const attr::Value& other) const {
  const auto* theirs = dynamic_cast<const MapValue*>(&other);
  if (theirs == nullptr) return false;
  // An absent element type fails here, so a default-constructed map does not equal itself, though
  // both sides are null.
  if (!TypesEqual(element_type_, theirs->element_type_)) return false;
  if (theirs->state_ != state_) return false;
  if (state_ != attr::ValueState::kKnown) return true;
  if (elements_.size() != theirs->elements_.size()) return false;
  for (const auto& [key, element] : elements_) {
    auto it = theirs->elements_.find(key);
    // With equal sizes, finding every key of one map in the other proves that the key sets match.
    // For keys a, b against a, c the sizes agree, but b is not found and the maps differ.
    if (it == theirs->elements_.end() || !element->Equal(*it->second)) return false;
  }
  return true;
}

std::string MapValue::String() const {
  if (IsNull()) return "<null>";
  if (IsUnknown()) return "<unknown>";
  // std::map orders its keys by byte.
  std::string out = "{";
  bool first = true;
  for (const auto& [key, element] : elements_) {
    if (!first) out += ',';
    first = false;
    // The key order makes the text independent of insertion order: keys added as b, a print as a,
    // b.
    out += zestor::Quote(key) + ":" + element->String();
  }
  return out + "}";
}

zestor::Result<ovtypes::Value> MapValue::ToOrvaneValue(const zestor::Context& ctx) const {
  // Built before the state checks because null and unknown wire values need the type as well.
  const ovtypes::Type type = ovtypes::Map(TypeOrMissing(element_type_)->OrvaneType(ctx));
  if (IsNull()) return ovtypes::NewValue(type, nullptr);
  if (IsUnknown()) return ovtypes::NewValue(type, ovtypes::UnknownValue);
  std::map<std::string, ovtypes::Value> elements;
  for (const auto& [key, element] : elements_) {
    // An element that cannot be converted ends the whole conversion with its error.
    ZESTOR_ASSIGN_OR_RETURN(ovtypes::Value wire, element->ToOrvaneValue(ctx));
    elements.emplace(key, std::move(wire));
  }
  return ovtypes::NewValueChecked(type, std::move(elements));
}

// Keeps an absent element type absent; the placeholder is not filled in here.
attr::AnyType MapValue::Type(const zestor::Context&) const { return MapType(element_type_); }

std::pair<MapValue, diag::Diagnostics> MapValue::ToMapValue(const zestor::Context&) const {
  return {*this, {}};
}

MapValue NewMapNull(attr::AnyType element_type) {
  return MapValue({}, std::move(element_type), attr::ValueState::kNull);
}

MapValue NewMapUnknown(attr::AnyType element_type) {
  return MapValue({}, std::move(element_type), attr::ValueState::kUnknown);
}

std::pair<MapValue, diag::Diagnostics> NewMapValue(attr::AnyType element_type,
                                                   MapValue::ElementContainer elements) {
  const zestor::Context ctx;
  diag::Diagnostics diags;
  for (const auto& [key, element] : elements) {
    const attr::AnyType given = TypeOfOrMissing(ctx, element);
    // An empty handle is refused even when element_type is the placeholder, which would otherwise
    // equal the type assumed for it. The loop carries on after an error, so each bad key is
    // reported, in key order.
    if (element && TypesEqual(element_type, given)) continue;
    diags.AddError(
        "Invalid Map Element Type",
        "While creating a Map value, an invalid element was detected. A Map must use the "
        "single, given element type. This is always an issue with the provider and should be "
        "reported to the provider developers.\n\n"
        "Map Element Type: " +
            TypeOrMissing(element_type)->String() + "\n" + "Map Key (" + key +
            ") Element Type: " + given->String());
  }
  // A single bad element makes the whole map unknown, and the good elements are dropped with it. A
  // map with no elements is known, whatever the element type.
  if (diags.HasError()) return {NewMapUnknown(std::move(element_type)), diags};
  return {MapValue(std::move(elements), std::move(element_type), attr::ValueState::kKnown), diags};
}

MapValue NewMapValueMust(attr::AnyType element_type, MapValue::ElementContainer elements) {
  auto [value, diags] = NewMapValue(std::move(element_type), std::move(elements));
  // Keeps the unknown fallback of NewMapValue from reaching the caller.
  PanicOnError("NewMapValueMust", diags);
  return value;
}

}  // namespace basetypes
