/*
 * Supplies a placeholder type and value for places where a type was never given, plus the helpers
 * that put them in. Collections can then print themselves and name a wire type without testing for
 * an empty handle, while converting a wire value fails with an ordinary error.
 */
#include "framework/types/basetypes/missing_type.h"

#include "common/text.h"

namespace basetypes {

zestor::Result<attr::AnyType> missingType::ApplyOrvane5AttributePathStep(
    const ovtypes::AttributePathStep& step) const {
  return zestor::Error::New(
      zestor::Format("cannot apply AttributePathStep %s to %s", step.TypeName(), String().c_str()));
}

bool missingType::Equal(const attr::Type& other) const {
  // Any two placeholders are equal, so code that must treat absent types as unequal has to compare
  // the raw handles with TypesEqual.
  return dynamic_cast<const missingType*>(&other) != nullptr;
}

ovtypes::Type missingType::OrvaneType(const zestor::Context&) const {
  return ovtypes::DynamicPseudoType();
}

zestor::Result<attr::AnyValue> missingType::ValueFromOrvane(const zestor::Context&,
                                                            const ovtypes::Value&) const {
  // Fails whatever the input, null and unknown values included.
  return zestor::Error::New("missing type information; cannot create value");
}

attr::AnyValue missingType::ValueType(const zestor::Context&) const { return missingValue(); }

bool missingValue::Equal(const attr::Value& other) const {
  return dynamic_cast<const missingValue*>(&other) != nullptr;
}

zestor::Result<ovtypes::Value> missingValue::ToOrvaneValue(const zestor::Context&) const {
  // A copy of one shared zero value: moving a fresh temporary's payload
  // variant into the result trips a false "may be used uninitialized" in
  // optimised sanitizer builds.
  static const ovtypes::Value kEmpty;
  return kEmpty;
}

attr::AnyType missingValue::Type(const zestor::Context&) const { return missingType(); }

attr::AnyType TypeOrMissing(const attr::AnyType& type) {
  if (type) return type;
  return missingType();
}

attr::AnyType TypeOfOrMissing(const zestor::Context& ctx, const attr::AnyValue& value) {
  // Covers an empty value handle; the next line covers a value that reports no type.
  if (!value) return missingType();
  return TypeOrMissing(value->Type(ctx));
}

bool TypesEqual(const attr::AnyType& want, const attr::AnyType& got) {
  // Two absent types are not equal, which also protects the dereference of want and got.
  return want && got && want->Equal(*got);
}

}  // namespace basetypes
