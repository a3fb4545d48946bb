/*
 * Converts and validates Number wire values against the same 64-bit range. ValueFromOrvane returns
 * a failure as an error, while Validate turns it into a diagnostic at the given path.
 */
#include "framework/types/basetypes/float64_type.h"

#include <string>
#include <utility>

#include "common/text.h"
#include "framework/types/basetypes/validation_detail.h"

namespace basetypes {

zestor::Result<attr::AnyValue> Float64Type::ValueFromOrvane(const zestor::Context&,
                                                            const ovtypes::Value& value) const {
  if (!value.IsKnown()) return attr::AnyValue(NewFloat64Unknown());
  if (value.IsNull()) return attr::AnyValue(NewFloat64Null());
  ovtypes::Number number;
  ZESTOR_RETURN_IF_ERROR(value.As(&number));
  ZESTOR_RETURN_IF_ERROR(CheckFloatRange<double>(number));
  return attr::AnyValue(NewFloat64ValueFromNumber(std::move(number)));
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
  // Must precede the type comparison, which would otherwise report a value without a valid type.
  if (!value.Type().IsValid()) return diags;
  // The type is compared before the state, so even a null or unknown of another type is reported.
  if (!value.Type().Equal(ovtypes::NumberType())) {
    diags.AddAttributeError(path, kSummary,
                            std::string(kValidationDetailPrefix) +
                                zestor::Format("Expected Number value, received %s with value: %s",
                                               "ovtypes.Value", value.String().c_str()));
    return diags;
  }
  // With the type settled, null and unknown pass, as they carry no number to check.
  if (!value.IsKnown() || value.IsNull()) return diags;
  ovtypes::Number number;
  if (zestor::Error err = value.As(&number)) {
    diags.AddAttributeError(
        path, kSummary,
        std::string(kValidationDetailPrefix) +
            "Cannot convert value to an arbitrary-precision number: " + err.Message());
    return diags;
  }
  // For example, 1e400 lies above the largest double, about 1.8e308, and 1e-400 rounds to zero, so
  // both are reported; zero itself passes.
  if (zestor::Error err = CheckFloatRange<double>(number)) {
    diags.AddAttributeError(path, kSummary, err.Message());
  }
  return diags;
}

}  // namespace basetypes
