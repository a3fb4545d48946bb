/*
 * Decodes wire booleans into BoolValue and answers type questions about them;
 * BoolValue::ToOrvaneValue is the way back. The type holds no state, so any two instances are
 * equal and a dynamic_cast is the whole comparison.
 */
#include "framework/types/basetypes/bool_type.h"

#include "framework/types/basetypes/step_errors.h"

namespace basetypes {

zestor::Result<attr::AnyType> BoolType::ApplyOrvane5AttributePathStep(
    const ovtypes::AttributePathStep& step) const {
  return PrimitiveStepError(step, String());
}

bool BoolType::Equal(const attr::Type& other) const {
  return dynamic_cast<const BoolType*>(&other) != nullptr;
}

ovtypes::Type BoolType::OrvaneType(const zestor::Context&) const { return ovtypes::BoolType(); }

zestor::Result<attr::AnyValue> BoolType::ValueFromOrvane(const zestor::Context&,
                                                         const ovtypes::Value& value) const {
  // Unknown and null leave before As is called, so that neither can end up as a known false. A
  // failure of As is returned to the caller.
  if (!value.IsKnown()) return attr::AnyValue(NewBoolUnknown());
  if (value.IsNull()) return attr::AnyValue(NewBoolNull());
  bool payload = false;
  ZESTOR_RETURN_IF_ERROR(value.As(&payload));
  return attr::AnyValue(NewBoolValue(payload));
}

attr::AnyValue BoolType::ValueType(const zestor::Context&) const { return NewBoolNull(); }

std::pair<attr::AnyValue, diag::Diagnostics> BoolType::ValueFromBool(const zestor::Context&,
                                                                     const BoolValue& value) const {
  return {value, {}};
}

}  // namespace basetypes
