/*
 * Converts wire sets to SetValue objects, answers type queries about sets and validates wire sets
 * element by element. ValueFromOrvane maps the wire state to null, unknown or known and passes
 * known elements to NewSetValue, which checks their types. Duplicates are looked for only in
 * Validate, which reads the wire value on its own, so a conversion can succeed on a set that
 * validation reports. Most methods go through ElementType(), which replaces an absent element type
 * with the placeholder; Equal compares the raw field.
 */
#include "framework/types/basetypes/set_type.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "common/text.h"
#include "framework/diag/with_path.h"
#include "framework/types/basetypes/missing_type.h"
#include "framework/types/basetypes/must.h"
#include "framework/types/basetypes/step_errors.h"
#include "framework/types/basetypes/validation_detail.h"
#include "framework/types/basetypes/value_hash.h"

namespace basetypes {

// Set elements have no index or name, so the step carries the element's value. That value is not
// examined: any ElementKeyValue leads to the single element type.
zestor::Result<attr::AnyType> SetType::ApplyOrvane5AttributePathStep(
    const ovtypes::AttributePathStep& step) const {
  if (step.As<ovtypes::ElementKeyValue>() == nullptr) return CollectionStepError(step, "SetType");
  return ElementType();
}

bool SetType::Equal(const attr::Type& other) const {
  const auto* theirs = dynamic_cast<const SetType*>(&other);
  return theirs != nullptr && TypesEqual(elem_type_, theirs->elem_type_);
}

std::string SetType::String() const { return "types.SetType[" + ElementType()->String() + "]"; }

ovtypes::Type SetType::OrvaneType(const zestor::Context& ctx) const {
  return ovtypes::Set(ElementType()->OrvaneType(ctx));
}

zestor::Result<attr::AnyValue> SetType::ValueFromOrvane(const zestor::Context& ctx,
                                                        const ovtypes::Value& value) const {
  const attr::AnyType element_type = ElementType();
  // Has to precede the type comparison, because a wire value without a type would be refused there
  // instead of becoming null.
  if (!value.Type().IsValid()) return attr::AnyValue(NewSetNull(element_type));
  const ovtypes::Type want = OrvaneType(ctx);
  // The match is exact and comes before the state checks, so even a null or unknown set of numbers
  // is refused by a set of strings.
  if (!value.Type().Equal(want)) {
    return zestor::Error::New(zestor::Format(
        "can't use %s as value of Set with ElementType %s, can only use %s values",
        value.String().c_str(), element_type->TypeName().c_str(), want.String().c_str()));
  }
  // Both states are settled before the elements are read, since only a known set has any. Single
  // elements of a known set may still be null or unknown; the element type's own conversion deals
  // with them.
  if (!value.IsKnown()) return attr::AnyValue(NewSetUnknown(element_type));
  if (value.IsNull()) return attr::AnyValue(NewSetNull(element_type));
  std::vector<ovtypes::Value> wire_elements;
  ZESTOR_RETURN_IF_ERROR(value.As(&wire_elements));
  SetValue::ElementContainer elements;
  elements.reserve(wire_elements.size());
  for (const ovtypes::Value& wire : wire_elements) {
    ZESTOR_ASSIGN_OR_RETURN(attr::AnyValue element, element_type->ValueFromOrvane(ctx, wire));
    elements.push_back(std::move(element));
  }
  // The checked constructor: a malformed element type must fail the
  // conversion, never stop the process.
  auto [list, diags] = NewSetValue(element_type, std::move(elements));
  if (diags.HasError()) return ConstructorError("NewSetValue", diags);
  return attr::AnyValue(std::move(list));
}

attr::AnyValue SetType::ValueType(const zestor::Context&) const {
  return NewSetNull(ElementType());
}

// The set is handed back unchanged and keeps its own element type; it is not compared with this
// type's.
std::pair<attr::AnyValue, diag::Diagnostics> SetType::ValueFromSet(const zestor::Context&,
                                                                   const SetValue& value) const {
  return {value, {}};
}

diag::Diagnostics SetType::Validate(const zestor::Context& ctx, const ovtypes::Value& value,
                                    const path::Path& path) const {
  static constexpr char kSummary[] = "Set Type Validation Error";
  diag::Diagnostics diags;
  if (!value.Type().IsValid()) return diags;
  // Only the kind is compared here, not the element type.
  if (!value.Type().Is(ovtypes::SetKind())) {
    diags.AddAttributeError(path, kSummary,
                            std::string(kValidationDetailPrefix) +
                                zestor::Format("expected Set value, received %s with value: %s",
                                               "ovtypes.Value", value.String().c_str()));
    return diags;
  }
  if (!value.IsKnown() || value.IsNull()) return diags;
  std::vector<ovtypes::Value> elements;
  if (zestor::Error err = value.As(&elements)) {
    diags.AddAttributeError(path, kSummary, std::string(kValidationDetailPrefix) + err.Message());
    return diags;
  }
  const attr::AnyType element_type = ElementType();
  // Null when the element type offers no validation; the duplicate search below runs all the same.
  const auto* validatable = element_type.As<xattr::TypeWithValidate>();

  // Only fully known elements are validated and checked for duplicates.
  // Candidates for equality share a hash bucket, kept in element order.
  std::unordered_map<size_t, std::vector<size_t>> buckets;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].IsFullyKnown()) buckets[EqualityHash(elements[i])].push_back(i);
  }

  std::vector<diag::DiagnosticPtr> found;
  size_t duplicates = 0;
  for (size_t outer = 0; outer < elements.size(); ++outer) {
    if (!elements[outer].IsFullyKnown()) continue;
    if (validatable != nullptr) {
      // The converted element is needed for the path: a finding inside a set is located by the
      // element's value, not by its index.
      zestor::Result<attr::AnyValue> element = element_type->ValueFromOrvane(ctx, elements[outer]);
      if (!element.ok()) {
        found.push_back(diag::NewAttributeErrorDiagnostic(
            path, kSummary,
            "An unexpected error occurred while converting a set element value. This is always "
            "an error in the provider. Please report the following to the provider "
            "developer:\n\n" +
                element.error().Message()));
        // A failed conversion ends the validation at once, but findings gathered so far are
        // returned with it.
        return diag::Diagnostics(std::move(found));
      }
      diag::Diagnostics element_diags =
          validatable->Validate(ctx, elements[outer], path.AtSetValue(*element));
      found.insert(found.end(), element_diags.begin(), element_diags.end());
    }
    // Every later equal element is one more finding (three equal elements
    // give three), up to a bound: k equal elements make k(k-1)/2 pairs.
    const std::vector<size_t>& candidates = buckets[EqualityHash(elements[outer])];
    // Indexes were pushed in ascending order, so upper_bound lands just past outer and each pair
    // is met once. Equal elements at 0, 2 and 5 give the pairs 0-2, 0-5 and 2-5. With the bound at
    // 1000, 45 equal elements report all 990 pairs, while 46 would make 1035 and are cut off.
    // Reaching the bound ends only this search; the remaining elements are still validated.
    for (auto it = std::upper_bound(candidates.begin(), candidates.end(), outer);
         it != candidates.end() && duplicates < kMaxDuplicateFindings; ++it) {
      const size_t inner = *it;
      // Sharing a bucket only means sharing a hash, so equality has to be confirmed.
      if (!elements[inner].Equal(elements[outer])) continue;
      ++duplicates;
      found.push_back(diag::NewAttributeErrorDiagnostic(
          path, "Duplicate Set Element",
          "This attribute contains duplicate values of: " + elements[inner].String()));
    }
  }
  return diag::Diagnostics(std::move(found));
}

attr::AnyType SetType::ElementType() const { return TypeOrMissing(elem_type_); }

attr::AnyType SetType::WithElementType(attr::AnyType element_type) const {
  return SetType(std::move(element_type));
}

}  // namespace basetypes
