/*
 * Turns wire numbers into Int64Value objects and validates wire values against the same rule.
 * ValueFromOrvane and Validate both rely on ToInt64 to reject fractions and integers outside 64
 * bits, so a number that passes one passes the other. They differ in reporting: an error result
 * against diagnostics tied to the attribute path.
 */
#include "framework/types/basetypes/int64_type.h"

#include "common/text.h"
#include "framework/types/basetypes/step_errors.h"
#include "framework/types/basetypes/validation_detail.h"

namespace basetypes {
namespace {

// The integer `n` stands for, or the range error ValueFromOrvane reports.
zestor::Result<int64_t> ToInt64(const ovtypes::Number& n) {
  // Tested before the conversion so that a fraction such as 1.5 gets its own message instead of
  // the range one.
  if (!n.IsInteger()) {
    return zestor::Error::New(
        zestor::Format("Value %s is not an integer.", n.GeneralText().c_str()));
  }
  ovtypes::Number::Converted<int64_t> converted = n.ToInt64();
  // Exactness serves as the range test: 9223372036854775807 converts exactly and is accepted,
  // while 9223372036854775808 does not fit and is rejected.
  if (converted.accuracy != ovtypes::Number::Accuracy::kExact) {
    return zestor::Error::New(zestor::Format("Value %s cannot be represented as a 64-bit integer.",
                                             n.GeneralText().c_str()));
  }
  return converted.value;
}

constexpr char kValidationSummary[] = "Int64 Type Validation Error";

}  // namespace

zestor::Result<attr::AnyType> Int64Type::ApplyOrvane5AttributePathStep(
    const ovtypes::AttributePathStep& step) const {
  return PrimitiveStepError(step, String());
}

bool Int64Type::Equal(const attr::Type& other) const {
  return dynamic_cast<const Int64Type*>(&other) != nullptr;
}

ovtypes::Type Int64Type::OrvaneType(const zestor::Context&) const { return ovtypes::NumberType(); }

zestor::Result<attr::AnyValue> Int64Type::ValueFromOrvane(const zestor::Context&,
                                                          const ovtypes::Value& value) const {
  // Unknown and null return early, so the number is extracted just for known, non-null values.
  if (!value.IsKnown()) return attr::AnyValue(NewInt64Unknown());
  if (value.IsNull()) return attr::AnyValue(NewInt64Null());
  ovtypes::Number number;
  ZESTOR_RETURN_IF_ERROR(value.As(&number));
  ZESTOR_ASSIGN_OR_RETURN(int64_t integer, ToInt64(number));
  return attr::AnyValue(NewInt64Value(integer));
}

attr::AnyValue Int64Type::ValueType(const zestor::Context&) const { return NewInt64Null(); }

std::pair<attr::AnyValue, diag::Diagnostics> Int64Type::ValueFromInt64(
    const zestor::Context&, const Int64Value& value) const {
  return {value, {}};
}

diag::Diagnostics Int64Type::Validate(const zestor::Context&, const ovtypes::Value& value,
                                      const path::Path& path) const {
  diag::Diagnostics diags;
  // An untyped value ends validation without diagnostics; a valid type other than Number is
  // reported below.
  if (!value.Type().IsValid()) return diags;
  if (!value.Type().Equal(ovtypes::NumberType())) {
    diags.AddAttributeError(path, kValidationSummary,
                            std::string(kValidationDetailPrefix) +
                                zestor::Format("Expected Number value, received %s with value: %s",
                                               "ovtypes.Value", value.String().c_str()));
    return diags;
  }
  // Null and unknown values carry no number to check, so they pass.
  if (!value.IsKnown() || value.IsNull()) return diags;
  ovtypes::Number number;
  if (zestor::Error err = value.As(&number)) {
    diags.AddAttributeError(
        path, kValidationSummary,
        std::string(kValidationDetailPrefix) +
            "Cannot convert value to an arbitrary-precision number: " + err.Message());
    return diags;
  }
  // Runs the conversion just for its error; the integer is dropped. Its message is reported
  // without the detail prefix used above.
  zestor::Result<int64_t> integer = ToInt64(number);
  if (!integer.ok()) diags.AddAttributeError(path, kValidationSummary, integer.error().Message());
  return diags;
}

}  // namespace basetypes
