/*
 * Supplies the set-specific parts of SetType: which path step reaches an element, how null,
 * unknown and known sets are built, and the validation of a wire set. Validate unpacks the wire
 * elements, groups the fully known ones by hash, then walks them in order, running the element
 * type's own validation where it has one and reporting equal pairs. Its findings gather in one
 * list, which is returned even when an element fails to convert.
 */
#include "framework/types/basetypes/set_type.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "framework/diag/with_path.h"
#include "framework/types/basetypes/value_hash.h"

namespace basetypes {

bool SetType::IsElementStep(const ovtypes::AttributePathStep& step) {
  // Set elements have no index or key, so a step must carry the element's value.
  return step.As<ovtypes::ElementKeyValue>() != nullptr;
}

SetValue SetType::Null(attr::AnyType element_type) { return NewSetNull(std::move(element_type)); }

SetValue SetType::Unknown(attr::AnyType element_type) {
  return NewSetUnknown(std::move(element_type));
}

std::pair<SetValue, diag::Diagnostics> SetType::Known(attr::AnyType element_type,
                                                      SetValue::ElementContainer elements) {
  return NewSetValue(std::move(element_type), std::move(elements));
}

std::pair<attr::AnyValue, diag::Diagnostics> SetType::ValueFromSet(const zestor::Context&,
                                                                   const SetValue& value) const {
  // The set passes through unchanged, and its element type is not compared with this type's.
  return {value, {}};
}

diag::Diagnostics SetType::Validate(const zestor::Context& ctx, const ovtypes::Value& value,
                                    const path::Path& path) const {
  static constexpr char kSummary[] = "Set Type Validation Error";
  diag::Diagnostics diags;
  const std::optional<std::vector<ovtypes::Value>> wire_elements =
      WireCollectionElements(value, ovtypes::SetKind(), kKind, kSummary, path, diags);
  // Without elements there is nothing to walk, so whatever diagnostics the helper left are the
  // whole result.
  if (!wire_elements) return diags;
  const std::vector<ovtypes::Value>& elements = *wire_elements;
  const attr::AnyType element_type = ElementType();
  // Null when the element type has no validation of its own; elements are then never converted and
  // only the duplicate search runs.
  const auto* validatable = element_type.As<xattr::TypeWithValidate>();

  // Only fully known elements are validated and checked for duplicates.
  // Candidates for equality share a hash bucket, kept in element order.
  std::unordered_map<size_t, std::vector<size_t>> buckets;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].IsFullyKnown()) buckets[EqualityHash(elements[i])].push_back(i);
  }

  std::vector<diag::DiagnosticPtr> found;
  // Counts duplicates over the whole call, not per element. Once the bound is reached, the
  // remaining elements are still validated.
  size_t duplicates = 0;
  for (size_t outer = 0; outer < elements.size(); ++outer) {
    if (!elements[outer].IsFullyKnown()) continue;
    if (validatable != nullptr) {
      zestor::Result<attr::AnyValue> element = element_type->ValueFromOrvane(ctx, elements[outer]);
      if (!element.ok()) {
        found.push_back(diag::NewAttributeErrorDiagnostic(
            path, kSummary,
            "An unexpected error occurred while converting a set element value. This is always "
            "an error in the provider. Please report the following to the provider "
            "developer:\n\n" +
                element.error().Message()));
        // A failed conversion ends the walk: earlier findings are kept, later elements are not
        // looked at.
        return diag::Diagnostics(std::move(found));
      }
      diag::Diagnostics element_diags =
          validatable->Validate(ctx, elements[outer], path.AtSetValue(*element));
      found.insert(found.end(), element_diags.begin(), element_diags.end());
    }
    // Every later equal element is one more finding (three equal elements
    // give three), up to a bound: k equal elements make k(k-1)/2 pairs.
    const std::vector<size_t>& candidates = buckets[EqualityHash(elements[outer])];
    // Indices were added in ascending order, which the binary search relies on. It skips outer
    // itself and everything before it, so each pair is met once: equal elements 0, 1 and 2 give
    // (0,1), (0,2) and (1,2). With 45 equal elements there are 990 findings; 46 would give 1035
    // and stop at 1000.
    for (auto it = std::upper_bound(candidates.begin(), candidates.end(), outer);
         it != candidates.end() && duplicates < kMaxDuplicateFindings; ++it) {
      const size_t inner = *it;
      // Different values can share a hash, so the bucket only narrows the search and this
      // comparison decides.
      if (!elements[inner].Equal(elements[outer])) continue;
      ++duplicates;
      found.push_back(diag::NewAttributeErrorDiagnostic(
          path, "Duplicate Set Element",
          "This attribute contains duplicate values of: " + elements[inner].String()));
    }
  }
  return diag::Diagnostics(std::move(found));
}

}  // namespace basetypes
