/*
 * Builds, compares and encodes tuples whose elements are matched to their types by position.
 * NewTupleValue is the one way to a known value: it checks count, then types, and falls back to an
 * unknown value with diagnostics. Equal and ToOrvaneValue rely on that check, since they use the
 * stored elements without testing them for emptiness. The element types are kept in null and
 * unknown values too, so these still compare and encode by their full type.
 */
#include "framework/types/basetypes/tuple_value.h"

#include "framework/types/basetypes/element_values.h"
#include "framework/types/basetypes/missing_type.h"
#include "framework/types/basetypes/must.h"
#include "framework/types/basetypes/tuple_type.h"
#include "protocol/ovtypes/payload.h"

namespace basetypes {
namespace {

// A list of types as %v prints it: "[basetypes.StringType basetypes.BoolType]".
std::string TypeListText(const std::vector<attr::AnyType>& types) {
  std::string out = "[";
  for (size_t i = 0; i < types.size(); ++i) {
    if (i > 0) out += ' ';
    out += TypeOrMissing(types[i])->String();
  }
  return out + "]";
}

constexpr char kTupleDetailOpening[] =
    "A Tuple must be an ordered array of elements where the values exactly match the length and "
    "types of the defined element types. This is always an issue with the provider and should be "
    "reported to the provider developers.\n\n";

}  // namespace

bool TupleValue::Equal(const attr::Value& other) const {
  const auto* theirs = dynamic_cast<const TupleValue*>(&other);
  // The equal count makes every index in the loop below valid for both type lists.
  if (theirs == nullptr || theirs->element_types_.size() != element_types_.size()) return false;
  for (size_t i = 0; i < element_types_.size(); ++i) {
    if (!TypesEqual(element_types_[i], theirs->element_types_[i])) return false;
  }
  // Types were compared first, so a null tuple of [String] differs from a null tuple of [Bool].
  // Past this point two nulls or two unknowns are equal, as they hold no elements.
  if (theirs->state_ != state_) return false;
  if (state_ != attr::ValueState::kKnown) return true;
  if (elements_.size() != theirs->elements_.size()) return false;
  for (size_t i = 0; i < elements_.size(); ++i) {
    if (!elements_[i]->Equal(*theirs->elements_[i])) return false;
  }
  return true;
}

std::string TupleValue::String() const {
  if (IsNull()) return "<null>";
  if (IsUnknown()) return "<unknown>";
  return ElementsText(elements_);
}

zestor::Result<ovtypes::Value> TupleValue::ToOrvaneValue(const zestor::Context& ctx) const {
  std::vector<ovtypes::Type> wire_types;
  wire_types.reserve(element_types_.size());
  for (const attr::AnyType& type : element_types_) {
    wire_types.push_back(TypeOrMissing(type)->OrvaneType(ctx));
  }
  const ovtypes::Type type = ovtypes::Tuple(std::move(wire_types));
  // Null and unknown are encoded with the complete tuple type, so the receiver still learns the
  // element types.
  if (IsNull()) return ovtypes::NewValue(type, nullptr);
  if (IsUnknown()) return ovtypes::NewValue(type, ovtypes::UnknownValue);
  // The first element that fails to convert ends the encoding with its error; no partial tuple is
  // returned.
  ZESTOR_ASSIGN_OR_RETURN(std::vector<ovtypes::Value> elements, WireElementValues(ctx, elements_));
  return ovtypes::NewValueChecked(type, std::move(elements));
}

attr::AnyType TupleValue::Type(const zestor::Context&) const { return TupleType(element_types_); }

TupleValue NewTupleNull(std::vector<attr::AnyType> element_types) {
  return TupleValue({}, std::move(element_types), attr::ValueState::kNull);
}

TupleValue NewTupleUnknown(std::vector<attr::AnyType> element_types) {
  return TupleValue({}, std::move(element_types), attr::ValueState::kUnknown);
}

std::pair<TupleValue, diag::Diagnostics> NewTupleValue(std::vector<attr::AnyType> element_types,
                                                       std::vector<attr::AnyValue> elements) {
  const zestor::Context ctx;
  diag::Diagnostics diags;
  // A count mismatch is reported once and returns early, because the loop below indexes both lists
  // by the same position. Two types with three elements give one error listing both type lists.
  if (element_types.size() != elements.size()) {
    std::vector<attr::AnyType> given;
    given.reserve(elements.size());
    for (const attr::AnyValue& element : elements) given.push_back(TypeOfOrMissing(ctx, element));
    diags.AddError("Invalid Tuple Elements",
                   std::string("While creating a Tuple value, mismatched element types were "
                               "detected. ") +
                       kTupleDetailOpening + "Tuple Expected Type: " + TypeListText(element_types) +
                       "\n" + "Tuple Given Type: " + TypeListText(given));
    // The types are moved only now, after the message above has read them.
    return {NewTupleUnknown(std::move(element_types)), diags};
  }
  for (size_t i = 0; i < element_types.size(); ++i) {
    const attr::AnyType given = TypeOfOrMissing(ctx, elements[i]);
    // An empty element is refused whatever its expected type, which keeps a known tuple free of
    // elements that cannot be dereferenced. The loop goes on after a mismatch: expected [String,
    // Bool, Bool] with given [Bool, Bool, String] reports positions 0 and 2 in one pass.
    if (elements[i] && TypesEqual(element_types[i], given)) continue;
    const std::string index = std::to_string(i);
    diags.AddError("Invalid Tuple Element",
                   std::string("While creating a Tuple value, an invalid element was detected. ") +
                       kTupleDetailOpening + "Tuple Index (" + index +
                       ") Expected Type: " + TypeOrMissing(element_types[i])->String() + "\n" +
                       "Tuple Index (" + index + ") Given Type: " + given->String());
  }
  // One bad position makes the whole tuple unknown, and the valid elements are dropped. Two empty
  // lists raise no error and give a known tuple without elements, which is not equal to a null
  // one.
  if (diags.HasError()) return {NewTupleUnknown(std::move(element_types)), diags};
  return {TupleValue(std::move(elements), std::move(element_types), attr::ValueState::kKnown),
          diags};
}

TupleValue NewTupleValueMust(std::vector<attr::AnyType> element_types,
                             std::vector<attr::AnyValue> elements) {
  auto [value, diags] = NewTupleValue(std::move(element_types), std::move(elements));
  // Checked before returning, since a failed build also yields a usable-looking unknown value.
  PanicOnError("NewTupleValueMust", diags);
  return value;
}

}  // namespace basetypes
