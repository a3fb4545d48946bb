/*
 * Builds set values, compares and renders them, and converts them to wire values. The three free
 * functions NewSetNull, NewSetUnknown and NewSetValue set the state through the private
 * constructor, and only NewSetValue can produce a known set, after checking each element's type.
 * The other methods rely on that: they branch on the state first and touch the elements only when
 * it is known.
 */
#include "framework/types/basetypes/set_value.h"

#include "framework/types/basetypes/missing_type.h"
#include "framework/types/basetypes/must.h"
#include "framework/types/basetypes/set_type.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes {

bool SetValue::Equal(const attr::Value& other) const {
  const auto* theirs = dynamic_cast<const SetValue*>(&other);
  if (theirs == nullptr) return false;
  // Checked before the state, so two null sets with different element types are unequal, as are
  // sets without an element type.
  if (!TypesEqual(element_type_, theirs->element_type_)) return false;
  if (theirs->state_ != state_) return false;
  if (state_ != attr::ValueState::kKnown) return true;
  if (elements_.size() != theirs->elements_.size()) return false;
  // Order plays no part: each element must equal some element of the other.
  for (const attr::AnyValue& element : elements_) {
    bool found = false;
    for (const attr::AnyValue& candidate : theirs->elements_) {
      if (element->Equal(*candidate)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

std::string SetValue::String() const {
  if (IsNull()) return "<null>";
  if (IsUnknown()) return "<unknown>";
  std::string out = "[";
  for (size_t i = 0; i < elements_.size(); ++i) {
    if (i > 0) out += ',';
    out += elements_[i]->String();
  }
  return out + "]";
}

zestor::Result<ovtypes::Value> SetValue::ToOrvaneValue(const zestor::Context& ctx) const {
  const ovtypes::Type type = ovtypes::Set(TypeOrMissing(element_type_)->OrvaneType(ctx));
  if (IsNull()) return ovtypes::NewValue(type, nullptr);
  if (IsUnknown()) return ovtypes::NewValue(type, ovtypes::UnknownValue);
  std::vector<ovtypes::Value> elements;
  elements.reserve(elements_.size());
  for (const attr::AnyValue& element : elements_) {
    // The first element that fails to convert ends the whole conversion with its error.
    ZESTOR_ASSIGN_OR_RETURN(ovtypes::Value wire, element->ToOrvaneValue(ctx));
    elements.push_back(std::move(wire));
  }
  return ovtypes::NewValueChecked(type, std::move(elements));
}

attr::AnyType SetValue::Type(const zestor::Context&) const { return SetType(element_type_); }

std::pair<SetValue, diag::Diagnostics> SetValue::ToSetValue(const zestor::Context&) const {
  return {*this, {}};
}

SetValue NewSetNull(attr::AnyType element_type) {
  return SetValue({}, std::move(element_type), attr::ValueState::kNull);
}

SetValue NewSetUnknown(attr::AnyType element_type) {
  return SetValue({}, std::move(element_type), attr::ValueState::kUnknown);
}

// Checks every element without stopping at the first fault, so one call reports them all by index.
// An empty element list passes and gives a known, empty set, even without an element type.
std::pair<SetValue, diag::Diagnostics> NewSetValue(attr::AnyType element_type,
                                                   SetValue::ElementContainer elements) {
  const zestor::Context ctx;
  diag::Diagnostics diags;
  for (size_t i = 0; i < elements.size(); ++i) {
    const attr::AnyType given = TypeOfOrMissing(ctx, elements[i]);
    // The handle is tested as well, so an empty one is always a fault; its type is then reported
    // through the placeholder.
    if (elements[i] && TypesEqual(element_type, given)) continue;
    diags.AddError(
        "Invalid Set Element Type",
        "While creating a Set value, an invalid element was detected. A Set must use the "
        "single, given element type. This is always an issue with the provider and should be "
        "reported to the provider developers.\n\n"
        "Set Element Type: " +
            TypeOrMissing(element_type)->String() + "\n" + "Set Index (" + std::to_string(i) +
            ") Element Type: " + given->String());
  }
  // The elements are dropped on error, but the unknown value keeps the requested element type.
  if (diags.HasError()) return {NewSetUnknown(std::move(element_type)), diags};
  return {SetValue(std::move(elements), std::move(element_type), attr::ValueState::kKnown), diags};
}

SetValue NewSetValueMust(attr::AnyType element_type, SetValue::ElementContainer elements) {
  auto [value, diags] = NewSetValue(std::move(element_type), std::move(elements));
  // Has to run before the return, or a faulty call would hand out the unknown value as if it were
  // the set asked for.
  PanicOnError("NewSetValueMust", diags);
  return value;
}

}  // namespace basetypes
