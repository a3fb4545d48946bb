/*
 * Turns wire numbers into Float64Value objects and checks wire values for validation.
 * ValueFromOrvane and Validate share CheckFloat64, so both apply the same range rule; the first
 * returns an error, the second adds a diagnostic at the attribute path. Null and unknown values
 * skip the range check.
 */
#include "framework/types/basetypes/float64_type.h"

#include <cmath>

#include "common/text.h"
#include "framework/types/basetypes/step_errors.h"
#include "framework/types/basetypes/validation_detail.h"

namespace basetypes {
namespace {

// Fails when the nearest 64-bit float of `n` is infinite, or zero while `n`
// is not (overflow and underflow).
zestor::Error CheckFloat64(const ovtypes::Number& n) {
  const double rounded = static_cast<double>(n.ToDouble().value);
  // Overflow and underflow fail, lost digits do not: 1e400 rounds to infinity and 1e-400 to zero,
  // so both are rejected, while 0.1 passes although its nearest double is not exact. The IsZero
  // test lets a true zero through.
  if ((rounded == 0 && !n.IsZero()) || std::isinf(rounded)) {
    return zestor::Error::New(zestor::Format(
        "Value %s cannot be represented as a 64-bit floating point.", n.GeneralText().c_str()));
  }
  return zestor::Error();
}

}  // namespace

zestor::Result<attr::AnyType> Float64Type::ApplyOrvane5AttributePathStep(
    const ovtypes::AttributePathStep& step) const {
  return PrimitiveStepError(step, String());
}

bool Float64Type::Equal(const attr::Type& other) const {
  return dynamic_cast<const Float64Type*>(&other) != nullptr;
}

ovtypes::Type Float64Type::OrvaneType(const zestor::Context&) const {
  return ovtypes::NumberType();
}

zestor::Result<attr::AnyValue> Float64Type::ValueFromOrvane(const zestor::Context&,
                                                            const ovtypes::Value& value) const {
  // Both special states are handled before As, so just a known, non-null value is read as a
  // number.
  if (!value.IsKnown()) return attr::AnyValue(NewFloat64Unknown());
  if (value.IsNull()) return attr::AnyValue(NewFloat64Null());
  ovtypes::Number number;
  ZESTOR_RETURN_IF_ERROR(value.As(&number));
  ZESTOR_RETURN_IF_ERROR(CheckFloat64(number));
  // The check above is only a gate; the value keeps the unrounded number.
  return attr::AnyValue(NewFloat64ValueFromNumber(number));
}

attr::AnyValue Float64Type::ValueType(const zestor::Context&) const { return NewFloat64Null(); }

std::pair<attr::AnyValue, diag::Diagnostics> Float64Type::ValueFromFloat64(
    const zestor::Context&, const Float64Value& value) const {
  return {value, {}};
}

diag::Diagnostics Float64Type::Validate(const zestor::Context&, const ovtypes::Value& value,
                                        const path::Path& path) const {
  static constexpr char kSummary[] = "Float64 Type Validation Error";
  diag::Diagnostics diags;
  // A value without a valid type yields no diagnostics and never reaches the type comparison.
  if (!value.Type().IsValid()) return diags;
  if (!value.Type().Equal(ovtypes::NumberType())) {
    diags.AddAttributeError(path, kSummary,
                            std::string(kValidationDetailPrefix) +
                                zestor::Format("Expected Number value, received %s with value: %s",
                                               "ovtypes.Value", value.String().c_str()));
    return diags;
  }
  if (!value.IsKnown() || value.IsNull()) return diags;
  ovtypes::Number number;
  if (zestor::Error err = value.As(&number)) {
    diags.AddAttributeError(
        path, kSummary,
        std::string(kValidationDetailPrefix) +
            "Cannot convert value to an arbitrary-precision number: " + err.Message());
    return diags;
  }
  if (zestor::Error err = CheckFloat64(number)) {
    // The range message goes out without the detail prefix that the two diagnostics above carry.
    diags.AddAttributeError(path, kSummary, err.Message());
  }
  return diags;
}

}  // namespace basetypes
