/*
 * Builds, compares, prints and converts objects that carry their attribute types in every state,
 * so even a null or unknown object can give its type. NewObjectValue is the gate to the known
 * state: it checks the values against the types and falls back to an unknown object on error. The
 * other methods rely on that check when they dereference attributes without testing for absent
 * ones.
 */
#include "framework/types/basetypes/object_value.h"

#include "framework/types/basetypes/missing_type.h"
#include "framework/types/basetypes/must.h"
#include "framework/types/basetypes/object_type.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes {

// Compares state, then attribute types, then values, each map by size and one-way lookup.
bool ObjectValue::Equal(const attr::Value& other) const {
  const auto* theirs = dynamic_cast<const ObjectValue*>(&other);
  if (theirs == nullptr || theirs->state_ != state_) return false;
  // Two nulls or two unknowns are equal even when their attribute types differ, because the types
  // are compared only for known objects.
  if (state_ != attr::ValueState::kKnown) return true;
  if (attribute_types_.size() != theirs->attribute_types_.size()) return false;
  for (const auto& [name, type] : attribute_types_) {
    auto it = theirs->attribute_types_.find(name);
    if (it == theirs->attribute_types_.end() || !TypesEqual(type, it->second)) return false;
  }
  if (attributes_.size() != theirs->attributes_.size()) return false;
  for (const auto& [name, attribute] : attributes_) {
    auto it = theirs->attributes_.find(name);
    if (it == theirs->attributes_.end() || !attribute->Equal(*it->second)) return false;
  }
  return true;
}

std::string ObjectValue::String() const {
  if (IsNull()) return "<null>";
  if (IsUnknown()) return "<unknown>";
  // Names are written as they are, unlike map keys.
  std::string out = "{";
  bool first = true;
  for (const auto& [name, attribute] : attributes_) {
    if (!first) out += ',';
    first = false;
    out += "\"" + name + "\":" + attribute->String();
  }
  return out + "}";
}

// The wire type is built first because null and unknown results need it as well.
zestor::Result<ovtypes::Value> ObjectValue::ToOrvaneValue(const zestor::Context& ctx) const {
  std::map<std::string, ovtypes::Type> wire_types;
  for (const auto& [name, type] : attribute_types_) {
    wire_types.emplace(name, TypeOrMissing(type)->OrvaneType(ctx));
  }
  const ovtypes::Type type = ovtypes::Object(std::move(wire_types));
  if (IsNull()) return ovtypes::NewValue(type, nullptr);
  if (IsUnknown()) return ovtypes::NewValue(type, ovtypes::UnknownValue);
  std::map<std::string, ovtypes::Value> attributes;
  for (const auto& [name, attribute] : attributes_) {
    // The first attribute that fails to convert ends the whole conversion with its error.
    ZESTOR_ASSIGN_OR_RETURN(ovtypes::Value wire, attribute->ToOrvaneValue(ctx));
    attributes.emplace(name, std::move(wire));
  }
  return ovtypes::NewValueChecked(type, std::move(attributes));
}

attr::AnyType ObjectValue::Type(const zestor::Context&) const {
  return ObjectType(attribute_types_);
}

std::pair<ObjectValue, diag::Diagnostics> ObjectValue::ToObjectValue(const zestor::Context&) const {
  return {*this, {}};
}

// Keeps the attribute types although there are no values, so Type and ToOrvaneValue still describe
// the object.
ObjectValue NewObjectNull(ObjectValue::AttributeTypeMap attribute_types) {
  return ObjectValue({}, std::move(attribute_types), attr::ValueState::kNull);
}

ObjectValue NewObjectUnknown(ObjectValue::AttributeTypeMap attribute_types) {
  return ObjectValue({}, std::move(attribute_types), attr::ValueState::kUnknown);
}

// Collects every mismatch instead of stopping at the first. With types {a: Bool, b: String} and
// values for b (a Bool) and c, it reports a as missing, b as invalid and c as extra, in that
// order: the first loop walks the declared types, the second the given values.
std::pair<ObjectValue, diag::Diagnostics> NewObjectValue(
    ObjectValue::AttributeTypeMap attribute_types, ObjectValue::AttributeMap attributes) {
  // Asking a value for its type needs a context, and this function takes none, so an empty one is
  // used.
  const zestor::Context ctx;
  diag::Diagnostics diags;
  for (const auto& [name, type] : attribute_types) {
    const std::string expected = TypeOrMissing(type)->String();
    auto it = attributes.find(name);
    if (it == attributes.end()) {
      diags.AddError(
          "Missing Object Attribute Value",
          "While creating a Object value, a missing attribute value was detected. A Object must "
          "contain values for all attributes, even if null or unknown. This is always an issue "
          "with the provider and should be reported to the provider developers.\n\n"
          "Object Attribute Name (" +
              name + ") Expected Type: " + expected);
      // Without a value there is no given type to compare, so one diagnostic per missing name is
      // enough.
      continue;
    }
    const attr::AnyType given = TypeOfOrMissing(ctx, it->second);
    // The presence test matters when the declared type is itself a missingType: an absent value
    // also reports missingType, and the two would compare equal.
    if (it->second && TypesEqual(type, given)) continue;
    diags.AddError(
        "Invalid Object Attribute Type",
        "While creating a Object value, an invalid attribute value was detected. A Object must "
        "use a matching attribute type for the value. This is always an issue with the provider "
        "and should be reported to the provider developers.\n\n"
        "Object Attribute Name (" +
            name + ") Expected Type: " + expected + "\n" + "Object Attribute Name (" + name +
            ") Given Type: " + given->String());
  }
  // Finds names the first loop can't see, as that one visits declared names only.
  for (const auto& [name, attribute] : attributes) {
    if (attribute_types.count(name) != 0) continue;
    diags.AddError(
        "Extra Object Attribute Value",
        "While creating a Object value, an extra attribute value was detected. A Object must not "
        "contain values beyond the expected attribute types. This is always an issue with the "
        "provider and should be reported to the provider developers.\n\n"
        "Extra Object Attribute Name: " +
            name);
  }
  // The given values are dropped on error, but the declared types are kept. Both maps are moved
  // only here, after the loops have finished reading them.
  if (diags.HasError()) return {NewObjectUnknown(std::move(attribute_types)), diags};
  return {ObjectValue(std::move(attributes), std::move(attribute_types), attr::ValueState::kKnown),
          diags};
}

ObjectValue NewObjectValueMust(ObjectValue::AttributeTypeMap attribute_types,
                               ObjectValue::AttributeMap attributes) {
  auto [value, diags] = NewObjectValue(std::move(attribute_types), std::move(attributes));
  // Stops the process on an error, so the unknown object that NewObjectValue returns in that case
  // never reaches the caller.
  PanicOnError("NewObjectValueMust", diags);
  return value;
}

}  // namespace basetypes
