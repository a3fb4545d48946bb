/*
 * Converts wire values into StringValue and describes the type itself: it has no state, so two
 * instances are equal whenever the dynamic type matches, and attribute paths end here with an
 * error.
 */
#include "framework/types/basetypes/string_type.h"

#include <utility>

#include "framework/types/basetypes/step_errors.h"

namespace basetypes {

zestor::Result<attr::AnyType> StringType::ApplyOrvane5AttributePathStep(
    const ovtypes::AttributePathStep& step) const {
  return PrimitiveStepError(step, String());
}

bool StringType::Equal(const attr::Type& other) const {
  return dynamic_cast<const StringType*>(&other) != nullptr;
}

ovtypes::Type StringType::OrvaneType(const zestor::Context&) const { return ovtypes::StringType(); }

zestor::Result<attr::AnyValue> StringType::ValueFromOrvane(const zestor::Context&,
                                                           const ovtypes::Value& value) const {
  // Unknown and null are settled before As, so only a known, non-null value has its text
  // extracted. A value that holds no string leaves through the error return, and an empty string
  // stays known.
  if (!value.IsKnown()) return attr::AnyValue(NewStringUnknown());
  if (value.IsNull()) return attr::AnyValue(NewStringNull());
  std::string payload;
  ZESTOR_RETURN_IF_ERROR(value.As(&payload));
  return attr::AnyValue(NewStringValue(std::move(payload)));
}

attr::AnyValue StringType::ValueType(const zestor::Context&) const { return NewStringNull(); }

std::pair<attr::AnyValue, diag::Diagnostics> StringType::ValueFromString(
    const zestor::Context&, const StringValue& value) const {
  return {value, {}};
}

}  // namespace basetypes
