/*
 * Describes a tuple by an ordered list of element types and turns wire tuples into TupleValue.
 * Equality, rendering, path steps and conversion all go by position in that list. Conversion
 * settles the wire type first, then the state, then each element through the type at its index,
 * and leaves the final check of the elements to NewTupleValue.
 */
#include "framework/types/basetypes/tuple_type.h"

#include "common/text.h"
#include "framework/types/basetypes/missing_type.h"
#include "framework/types/basetypes/must.h"
#include "framework/types/basetypes/step_errors.h"

namespace basetypes {

zestor::Result<attr::AnyType> TupleType::ApplyOrvane5AttributePathStep(
    const ovtypes::AttributePathStep& step) const {
  const auto* index = step.As<ovtypes::ElementKeyInt>();
  if (index == nullptr) return CollectionStepError(step, "TupleType");
  // The index is signed, so negatives are ruled out before the cast for the comparison. With two
  // element types, 0 and 1 pass while 2 and -1 give the error.
  if (index->index < 0 || static_cast<uint64_t>(index->index) >= elem_types_.size()) {
    return zestor::Error::New("no element defined at index " + std::to_string(index->index) +
                              " in TupleType");
  }
  return TypeOrMissing(elem_types_[static_cast<size_t>(index->index)]);
}

bool TupleType::Equal(const attr::Type& other) const {
  const auto* theirs = dynamic_cast<const TupleType*>(&other);
  if (theirs == nullptr || theirs->elem_types_.size() != elem_types_.size()) return false;
  for (size_t i = 0; i < elem_types_.size(); ++i) {
    if (!TypesEqual(elem_types_[i], theirs->elem_types_[i])) return false;
  }
  return true;
}

std::string TupleType::String() const {
  std::string out = "types.TupleType[";
  for (size_t i = 0; i < elem_types_.size(); ++i) {
    if (i > 0) out += ", ";
    out += TypeOrMissing(elem_types_[i])->String();
  }
  return out + "]";
}

ovtypes::Type TupleType::OrvaneType(const zestor::Context& ctx) const {
  std::vector<ovtypes::Type> wire_types;
  wire_types.reserve(elem_types_.size());
  for (const attr::AnyType& type : elem_types_) {
    wire_types.push_back(TypeOrMissing(type)->OrvaneType(ctx));
  }
  return ovtypes::Tuple(std::move(wire_types));
}

zestor::Result<attr::AnyValue> TupleType::ValueFromOrvane(const zestor::Context& ctx,
                                                          const ovtypes::Value& value) const {
  // A value without a wire type counts as null and must be caught before the comparison below,
  // which it could not pass.
  if (!value.Type().IsValid()) return attr::AnyValue(NewTupleNull(elem_types_));
  const ovtypes::Type want = OrvaneType(ctx);
  // Checked before the state, so a null or unknown value of another tuple type is an error too.
  if (!value.Type().Equal(want)) {
    return zestor::Error::New(zestor::Format("expected %s, got %s", want.String().c_str(),
                                             value.Type().String().c_str()));
  }
  if (!value.IsKnown()) return attr::AnyValue(NewTupleUnknown(elem_types_));
  if (value.IsNull()) return attr::AnyValue(NewTupleNull(elem_types_));
  std::vector<ovtypes::Value> wire_elements;
  ZESTOR_RETURN_IF_ERROR(value.As(&wire_elements));
  std::vector<attr::AnyValue> elements;
  elements.reserve(wire_elements.size());
  for (size_t i = 0; i < wire_elements.size(); ++i) {
    // An index past the declared types gets an empty type instead of a read beyond the vector.
    const attr::AnyType type = i < elem_types_.size() ? elem_types_[i] : attr::AnyType();
    // The first element that fails to convert ends the whole conversion.
    ZESTOR_ASSIGN_OR_RETURN(attr::AnyValue element,
                            TypeOrMissing(type)->ValueFromOrvane(ctx, wire_elements[i]));
    elements.push_back(std::move(element));
  }
  // Checks that each converted element reports the declared type; an element type that produces
  // values of some other type ends in an error here.
  auto [tuple, diags] = NewTupleValue(elem_types_, std::move(elements));
  if (diags.HasError()) return ConstructorError("NewTupleValue", diags);
  return attr::AnyValue(std::move(tuple));
}

attr::AnyValue TupleType::ValueType(const zestor::Context&) const {
  return NewTupleNull(elem_types_);
}

attr::AnyType TupleType::WithElementTypes(std::vector<attr::AnyType> element_types) const {
  return TupleType(std::move(element_types));
}

}  // namespace basetypes
