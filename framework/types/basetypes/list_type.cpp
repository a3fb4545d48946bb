/*
 * Turns wire lists into ListValue objects and checks them, leaving the work on single elements to
 * the element type. ValueFromOrvane stops at the first failure and returns an error, while
 * Validate gathers the elements' diagnostics under their index paths. Methods that need a usable
 * element type go through ElementType(), which fills in the placeholder; Equal reads the raw field
 * instead.
 */
#include "framework/types/basetypes/list_type.h"

#include <vector>

#include "common/text.h"
#include "framework/types/basetypes/missing_type.h"
#include "framework/types/basetypes/must.h"
#include "framework/types/basetypes/step_errors.h"
#include "framework/types/basetypes/validation_detail.h"

namespace basetypes {

zestor::Result<attr::AnyType> ListType::ApplyOrvane5AttributePathStep(
    const ovtypes::AttributePathStep& step) const {
  if (step.As<ovtypes::ElementKeyInt>() == nullptr) return CollectionStepError(step, "ListType");
  return ElementType();
}

bool ListType::Equal(const attr::Type& other) const {
  const auto* theirs = dynamic_cast<const ListType*>(&other);
  // Uses the raw field because two placeholders equal each other: through ElementType(), two lists
  // without an element type would compare equal.
  return theirs != nullptr && TypesEqual(elem_type_, theirs->elem_type_);
}

std::string ListType::String() const { return "types.ListType[" + ElementType()->String() + "]"; }

ovtypes::Type ListType::OrvaneType(const zestor::Context& ctx) const {
  return ovtypes::List(ElementType()->OrvaneType(ctx));
}

zestor::Result<attr::AnyValue> ListType::ValueFromOrvane(const zestor::Context& ctx,
                                                         const ovtypes::Value& value) const {
  const attr::AnyType element_type = ElementType();
  // A value without a valid type becomes a null list before the type comparison can reject it.
  if (!value.Type().IsValid()) return attr::AnyValue(NewListNull(element_type));
  const ovtypes::Type want = OrvaneType(ctx);
  // The whole type must match, and this runs before the null and unknown checks, so even a null
  // list of another element type is an error.
  if (!value.Type().Equal(want)) {
    return zestor::Error::New(zestor::Format(
        "can't use %s as value of List with ElementType %s, can only use %s values",
        value.String().c_str(), element_type->TypeName().c_str(), want.String().c_str()));
  }
  if (!value.IsKnown()) return attr::AnyValue(NewListUnknown(element_type));
  if (value.IsNull()) return attr::AnyValue(NewListNull(element_type));
  std::vector<ovtypes::Value> wire_elements;
  ZESTOR_RETURN_IF_ERROR(value.As(&wire_elements));
  ListValue::ElementContainer elements;
  elements.reserve(wire_elements.size());
  for (const ovtypes::Value& wire : wire_elements) {
    // The first element that fails ends the conversion. Under the placeholder each element fails
    // here, yet an empty list skips the loop and becomes a known, empty list.
    ZESTOR_ASSIGN_OR_RETURN(attr::AnyValue element, element_type->ValueFromOrvane(ctx, wire));
    elements.push_back(std::move(element));
  }
  // The checked constructor: a malformed element type must fail the
  // conversion, never stop the process.
  auto [list, diags] = NewListValue(element_type, std::move(elements));
  // Reached when the element type produced a value whose own Type() differs from it.
  if (diags.HasError()) return ConstructorError("NewListValue", diags);
  return attr::AnyValue(std::move(list));
}

attr::AnyValue ListType::ValueType(const zestor::Context&) const {
  return NewListNull(ElementType());
}

std::pair<attr::AnyValue, diag::Diagnostics> ListType::ValueFromList(const zestor::Context&,
                                                                     const ListValue& value) const {
  // Passed through as is; its element type is not compared with this one.
  return {value, {}};
}

diag::Diagnostics ListType::Validate(const zestor::Context& ctx, const ovtypes::Value& value,
                                     const path::Path& path) const {
  static constexpr char kSummary[] = "List Type Validation Error";
  diag::Diagnostics diags;
  if (!value.Type().IsValid()) return diags;
  // Looser than ValueFromOrvane: only the list kind is checked here, not the element type.
  if (!value.Type().Is(ovtypes::ListKind())) {
    diags.AddAttributeError(path, kSummary,
                            std::string(kValidationDetailPrefix) +
                                zestor::Format("expected List value, received %s with value: %s",
                                               "ovtypes.Value", value.String().c_str()));
    return diags;
  }
  // Null and unknown lists hold no elements to check, so they pass.
  if (!value.IsKnown() || value.IsNull()) return diags;
  std::vector<ovtypes::Value> elements;
  if (zestor::Error err = value.As(&elements)) {
    diags.AddAttributeError(path, kSummary, std::string(kValidationDetailPrefix) + err.Message());
    return diags;
  }
  const auto* validatable = ElementType().As<xattr::TypeWithValidate>();
  if (validatable == nullptr) return diags;
  std::vector<diag::DiagnosticPtr> found;
  for (size_t i = 0; i < elements.size(); ++i) {
    // Skipped elements still count towards the index: with only the middle one of three not fully
    // known, the others are checked at indexes 0 and 2.
    if (!elements[i].IsFullyKnown()) continue;
    diag::Diagnostics element_diags =
        validatable->Validate(ctx, elements[i], path.AtListIndex(static_cast<int64_t>(i)));
    found.insert(found.end(), element_diags.begin(), element_diags.end());
  }
  // Nothing is lost by leaving diags out, as each path that adds to it has already returned.
  return diag::Diagnostics(std::move(found));
}

attr::AnyType ListType::ElementType() const { return TypeOrMissing(elem_type_); }

attr::AnyType ListType::WithElementType(attr::AnyType element_type) const {
  return ListType(std::move(element_type));
}

}  // namespace basetypes
