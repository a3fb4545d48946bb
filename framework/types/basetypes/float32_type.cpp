/*
 * Converts wire numbers to 32-bit float values, refusing those outside the range of that format.
 * Unknown and null are settled first, then the number is extracted, checked and stored.
 */
#include "framework/types/basetypes/float32_type.h"

#include <cmath>

#include "common/text.h"
#include "framework/types/basetypes/step_errors.h"

namespace basetypes {
namespace {

// Fails when the nearest 32-bit float of `n` is infinite, or zero while `n`
// is not (overflow and underflow).
zestor::Error CheckFloat32(const ovtypes::Number& n) {
  const double rounded = static_cast<double>(n.ToFloat().value);
  // Tests range, not precision: 0.1 passes although no 32-bit float equals it. 1e39 rounds to
  // infinity and 1e-50 to zero, so both fail, while a true zero passes through the IsZero test.
  if ((rounded == 0 && !n.IsZero()) || std::isinf(rounded)) {
    return zestor::Error::New(zestor::Format(
        "Value %s cannot be represented as a 32-bit floating point.", n.GeneralText().c_str()));
  }
  return zestor::Error();
}

}  // namespace

zestor::Result<attr::AnyType> Float32Type::ApplyOrvane5AttributePathStep(
    const ovtypes::AttributePathStep& step) const {
  return PrimitiveStepError(step, String());
}

bool Float32Type::Equal(const attr::Type& other) const {
  return dynamic_cast<const Float32Type*>(&other) != nullptr;
}

ovtypes::Type Float32Type::OrvaneType(const zestor::Context&) const {
  return ovtypes::NumberType();
}

zestor::Result<attr::AnyValue> Float32Type::ValueFromOrvane(const zestor::Context&,
                                                            const ovtypes::Value& value) const {
  // Both states must be handled before As, since neither holds a number to extract.
  if (!value.IsKnown()) return attr::AnyValue(NewFloat32Unknown());
  if (value.IsNull()) return attr::AnyValue(NewFloat32Null());
  ovtypes::Number number;
  ZESTOR_RETURN_IF_ERROR(value.As(&number));
  ZESTOR_RETURN_IF_ERROR(CheckFloat32(number));
  // Passes on the number as received, not the rounded float used for the check.
  return attr::AnyValue(NewFloat32ValueFromNumber(number));
}

attr::AnyValue Float32Type::ValueType(const zestor::Context&) const { return NewFloat32Null(); }

std::pair<attr::AnyValue, diag::Diagnostics> Float32Type::ValueFromFloat32(
    const zestor::Context&, const Float32Value& value) const {
  return {value, {}};
}

}  // namespace basetypes
