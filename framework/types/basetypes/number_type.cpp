/*
 * Converts wire values to NumberValue, keeping the unknown, null and known states apart. The type
 * holds no data, so two instances are equal whenever both are NumberType, and it has no inner
 * types for a path step to reach.
 */
#include "framework/types/basetypes/number_type.h"

#include "framework/types/basetypes/step_errors.h"

namespace basetypes {

zestor::Result<attr::AnyType> NumberType::ApplyOrvane5AttributePathStep(
    const ovtypes::AttributePathStep& step) const {
  return PrimitiveStepError(step, String());
}

bool NumberType::Equal(const attr::Type& other) const {
  return dynamic_cast<const NumberType*>(&other) != nullptr;
}

ovtypes::Type NumberType::OrvaneType(const zestor::Context&) const { return ovtypes::NumberType(); }

zestor::Result<attr::AnyValue> NumberType::ValueFromOrvane(const zestor::Context&,
                                                           const ovtypes::Value& value) const {
  // Unknown and null are settled first, so As is asked for a number only when there is one. Its
  // failure goes back to the caller.
  if (!value.IsKnown()) return attr::AnyValue(NewNumberUnknown());
  if (value.IsNull()) return attr::AnyValue(NewNumberNull());
  ovtypes::Number payload;
  ZESTOR_RETURN_IF_ERROR(value.As(&payload));
  return attr::AnyValue(NewNumberValue(payload));
}

attr::AnyValue NumberType::ValueType(const zestor::Context&) const { return NewNumberNull(); }

// The base value already belongs to this type, so it is returned unchanged and without
// diagnostics.
std::pair<attr::AnyValue, diag::Diagnostics> NumberType::ValueFromNumber(
    const zestor::Context&, const NumberValue& value) const {
  return {value, {}};
}

}  // namespace basetypes
