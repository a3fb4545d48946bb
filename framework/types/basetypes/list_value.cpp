/*
 * Implements the three-state list value and its factories. Elements get in only through
 * NewListValue, which rejects empty handles and elements of another type, so the methods here
 * dereference elements without testing them. Null and unknown lists carry no elements but keep
 * their element type, which ToOrvaneValue needs for the wire type in every state.
 */
#include "framework/types/basetypes/list_value.h"

#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/missing_type.h"
#include "framework/types/basetypes/must.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes {

bool ListValue::Equal(const attr::Value& other) const {
  const auto* theirs = dynamic_cast<const ListValue*>(&other);
  if (theirs == nullptr) return false;
  // Comes before the state check, so null lists of different element types differ, and a list
  // without an element type is unequal even to itself.
  if (!TypesEqual(element_type_, theirs->element_type_)) return false;
  if (theirs->state_ != state_) return false;
  // Both states are the same by now, and null or unknown lists have nothing further to compare.
  if (state_ != attr::ValueState::kKnown) return true;
  if (elements_.size() != theirs->elements_.size()) return false;
  // Order matters: [1,2] does not equal [2,1].
  for (size_t i = 0; i < elements_.size(); ++i) {
    if (!elements_[i]->Equal(*theirs->elements_[i])) return false;
  }
  return true;
}

// Elements print through their own String(), so a known list of 1 and a null integer gives
// "[1,<null>]".
std::string ListValue::String() const {
  if (IsNull()) return "<null>";
  if (IsUnknown()) return "<unknown>";
  std::string out = "[";
  for (size_t i = 0; i < elements_.size(); ++i) {
    if (i > 0) out += ',';
    out += elements_[i]->String();
  }
  return out + "]";
}

zestor::Result<ovtypes::Value> ListValue::ToOrvaneValue(const zestor::Context& ctx) const {
  // An absent element type gives a list of the dynamic pseudo-type instead of a null dereference.
  const ovtypes::Type type = ovtypes::List(TypeOrMissing(element_type_)->OrvaneType(ctx));
  if (IsNull()) return ovtypes::NewValue(type, nullptr);
  if (IsUnknown()) return ovtypes::NewValue(type, ovtypes::UnknownValue);
  std::vector<ovtypes::Value> elements;
  elements.reserve(elements_.size());
  for (const attr::AnyValue& element : elements_) {
    ZESTOR_ASSIGN_OR_RETURN(ovtypes::Value wire, element->ToOrvaneValue(ctx));
    elements.push_back(std::move(wire));
  }
  return ovtypes::NewValueChecked(type, std::move(elements));
}

// Hands over the raw element type, so an absent one stays absent and the resulting type equals no
// type.
attr::AnyType ListValue::Type(const zestor::Context&) const { return ListType(element_type_); }

std::pair<ListValue, diag::Diagnostics> ListValue::ToListValue(const zestor::Context&) const {
  return {*this, {}};
}

ListValue NewListNull(attr::AnyType element_type) {
  return ListValue({}, std::move(element_type), attr::ValueState::kNull);
}

ListValue NewListUnknown(attr::AnyType element_type) {
  return ListValue({}, std::move(element_type), attr::ValueState::kUnknown);
}

std::pair<ListValue, diag::Diagnostics> NewListValue(attr::AnyType element_type,
                                                     ListValue::ElementContainer elements) {
  const zestor::Context ctx;
  diag::Diagnostics diags;
  for (size_t i = 0; i < elements.size(); ++i) {
    const attr::AnyType given = TypeOfOrMissing(ctx, elements[i]);
    // The handle test is needed as well: an empty handle is given the placeholder type, which
    // would match if element_type were the placeholder too. Good elements add nothing, and the
    // loop goes on after a bad one, so bad elements at indexes 1 and 2 give two errors.
    if (elements[i] && TypesEqual(element_type, given)) continue;
    diags.AddError(
        "Invalid List Element Type",
        "While creating a List value, an invalid element was detected. A List must use the "
        "single, given element type. This is always an issue with the provider and should be "
        "reported to the provider developers.\n\n"
        "List Element Type: " +
            TypeOrMissing(element_type)->String() + "\n" + "List Index (" + std::to_string(i) +
            ") Element Type: " + given->String());
  }
  // One bad element discards them all. An empty container has no errors and gives a known list,
  // even without an element type.
  if (diags.HasError()) return {NewListUnknown(std::move(element_type)), diags};
  return {ListValue(std::move(elements), std::move(element_type), attr::ValueState::kKnown), diags};
}

ListValue NewListValueMust(attr::AnyType element_type, ListValue::ElementContainer elements) {
  auto [value, diags] = NewListValue(std::move(element_type), std::move(elements));
  // Must run before the return, or the caller would get the unknown list that NewListValue yields
  // on error.
  PanicOnError("NewListValueMust", diags);
  return value;
}

}  // namespace basetypes
