/*
 * Turns Number wire values into Float32Values. Unknown and null return early, so only known
 * numbers reach extraction and the range check.
 */
#include "framework/types/basetypes/float32_type.h"

#include <utility>

namespace basetypes {

zestor::Result<attr::AnyValue> Float32Type::ValueFromOrvane(const zestor::Context&,
                                                            const ovtypes::Value& value) const {
  if (!value.IsKnown()) return attr::AnyValue(NewFloat32Unknown());
  if (value.IsNull()) return attr::AnyValue(NewFloat32Null());
  ovtypes::Number number;
  ZESTOR_RETURN_IF_ERROR(value.As(&number));
  // The check only rejects; the number stored afterwards is not rounded to 32 bits.
  ZESTOR_RETURN_IF_ERROR(CheckFloatRange<float>(number));
  return attr::AnyValue(NewFloat32ValueFromNumber(std::move(number)));
}

attr::AnyValue Float32Type::ValueType(const zestor::Context&) const { return NewFloat32Null(); }

std::pair<attr::AnyValue, diag::Diagnostics> Float32Type::ValueFromFloat32(
    const zestor::Context&, const Float32Value& value) const {
  return {value, {}};
}

}  // namespace basetypes
