/*
 * Turns wire maps into MapValue objects and checks them, handing each element to the one element
 * type and leaving the keys unchanged. ValueFromOrvane gives up with an error at the first
 * failure, while Validate collects the elements' diagnostics under their key paths. An absent
 * element type is replaced by the placeholder through ElementType(), except in Equal, which must
 * see that it is absent.
 */
#include "framework/types/basetypes/map_type.h"

#include <map>
#include <string>
#include <vector>

#include "common/text.h"
#include "framework/types/basetypes/missing_type.h"
#include "framework/types/basetypes/must.h"
#include "framework/types/basetypes/step_errors.h"
#include "framework/types/basetypes/validation_detail.h"

namespace basetypes {

zestor::Result<attr::AnyType> MapType::ApplyOrvane5AttributePathStep(
    const ovtypes::AttributePathStep& step) const {
  if (step.As<ovtypes::ElementKeyString>() == nullptr) return CollectionStepError(step, "MapType");
  return ElementType();
}

bool MapType::Equal(const attr::Type& other) const {
  const auto* theirs = dynamic_cast<const MapType*>(&other);
  // TypesEqual is false when either handle is empty, which is why the raw fields are passed and
  // not the placeholder.
  return theirs != nullptr && TypesEqual(elem_type_, theirs->elem_type_);
}

std::string MapType::String() const { return "types.MapType[" + ElementType()->String() + "]"; }

ovtypes::Type MapType::OrvaneType(const zestor::Context& ctx) const {
  return ovtypes::Map(ElementType()->OrvaneType(ctx));
}

zestor::Result<attr::AnyValue> MapType::ValueFromOrvane(const zestor::Context& ctx,
                                                        const ovtypes::Value& value) const {
  const attr::AnyType element_type = ElementType();
  // Handled first, so that a value without a valid type becomes a null map and does not fail the
  // kind check below.
  if (!value.Type().IsValid()) return attr::AnyValue(NewMapNull(element_type));
  // Separates a value that is no map at all from a map of the wrong element type, which gets its
  // own message below.
  if (!value.Type().Is(ovtypes::MapKind())) {
    return zestor::Error::New(
        zestor::Format("can't use %s as value of MapValue, can only use ovtypes.Map values",
                       value.String().c_str()));
  }
  const ovtypes::Type want = OrvaneType(ctx);
  // Null and unknown maps must pass this too, since their state is looked at only afterwards.
  if (!value.Type().Equal(want)) {
    return zestor::Error::New(zestor::Format(
        "can't use %s as value of Map with ElementType %s, can only use %s values",
        value.String().c_str(), element_type->TypeName().c_str(), want.String().c_str()));
  }
  if (!value.IsKnown()) return attr::AnyValue(NewMapUnknown(element_type));
  if (value.IsNull()) return attr::AnyValue(NewMapNull(element_type));
  std::map<std::string, ovtypes::Value> wire_elements;
  ZESTOR_RETURN_IF_ERROR(value.As(&wire_elements));
  MapValue::ElementContainer elements;
  for (const auto& [key, wire] : wire_elements) {
    // Elements are visited in key order, so of several bad ones the error of the smallest key is
    // returned.
    ZESTOR_ASSIGN_OR_RETURN(attr::AnyValue element, element_type->ValueFromOrvane(ctx, wire));
    // The keys come from another std::map and are therefore unique, so emplace drops nothing.
    elements.emplace(key, std::move(element));
  }
  // The checked constructor: a malformed element type must fail the
  // conversion, never stop the process.
  auto [list, diags] = NewMapValue(element_type, std::move(elements));
  // Catches an element type whose ValueFromOrvane returned a value that reports a different type.
  if (diags.HasError()) return ConstructorError("NewMapValue", diags);
  return attr::AnyValue(std::move(list));
}

attr::AnyValue MapType::ValueType(const zestor::Context&) const {
  // A null map that carries the placeholder when no element type was given.
  return NewMapNull(ElementType());
}

std::pair<attr::AnyValue, diag::Diagnostics> MapType::ValueFromMap(const zestor::Context&,
                                                                   const MapValue& value) const {
  // Returned unchanged, without comparing element types.
  return {value, {}};
}

diag::Diagnostics MapType::Validate(const zestor::Context& ctx, const ovtypes::Value& value,
                                    const path::Path& path) const {
  static constexpr char kSummary[] = "Map Type Validation Error";
  diag::Diagnostics diags;
  if (!value.Type().IsValid()) return diags;
  // Only the kind is tested; a map with another element type passes here, though ValueFromOrvane
  // would refuse it.
  if (!value.Type().Is(ovtypes::MapKind())) {
    diags.AddAttributeError(path, kSummary,
                            std::string(kValidationDetailPrefix) +
                                zestor::Format("expected Map value, received %s with value: %s",
                                               "ovtypes.Value", value.String().c_str()));
    return diags;
  }
  // Without this, null and unknown maps would go on to the element extraction below, although they
  // have no elements to check.
  if (!value.IsKnown() || value.IsNull()) return diags;
  std::map<std::string, ovtypes::Value> elements;
  if (zestor::Error err = value.As(&elements)) {
    diags.AddAttributeError(path, kSummary, std::string(kValidationDetailPrefix) + err.Message());
    return diags;
  }
  const auto* validatable = ElementType().As<xattr::TypeWithValidate>();
  // An element type that offers no validation leaves the elements unchecked.
  if (validatable == nullptr) return diags;
  std::vector<diag::DiagnosticPtr> found;
  for (const auto& [key, element] : elements) {
    // Elements that are unknown, or contain something unknown, are passed over without a
    // diagnostic.
    if (!element.IsFullyKnown()) continue;
    diag::Diagnostics element_diags = validatable->Validate(ctx, element, path.AtMapKey(key));
    found.insert(found.end(), element_diags.begin(), element_diags.end());
  }
  // diags is still empty at this point, so found holds the complete result.
  return diag::Diagnostics(std::move(found));
}

attr::AnyType MapType::ElementType() const { return TypeOrMissing(elem_type_); }

attr::AnyType MapType::WithElementType(attr::AnyType element_type) const {
  return MapType(std::move(element_type));
}

}  // namespace basetypes
