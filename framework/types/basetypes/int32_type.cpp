/*
 * Turns wire numbers into Int32Value objects. ValueFromOrvane settles unknown and null first, then
 * passes the number through ToInt32, whose error it returns for fractions and out-of-range
 * integers.
 */
#include "framework/types/basetypes/int32_type.h"

#include <limits>

#include "common/text.h"
#include "framework/types/basetypes/step_errors.h"

namespace basetypes {
namespace {

// The integer `n` stands for, or the range error ValueFromOrvane reports.
zestor::Result<int32_t> ToInt32(const ovtypes::Number& n) {
  if (!n.IsInteger()) {
    return zestor::Error::New(
        zestor::Format("Value %s is not an integer.", n.GeneralText().c_str()));
  }
  ovtypes::Number::Converted<int64_t> converted = n.ToInt64();
  // The conversion goes through 64 bits, so two tests are needed: 1e30 does not convert exactly
  // and fails the first, while 3000000000 converts exactly but exceeds 2147483647 and fails a
  // bound. Both bounds themselves are accepted.
  if (converted.accuracy != ovtypes::Number::Accuracy::kExact ||
      converted.value < std::numeric_limits<int32_t>::min() ||
      converted.value > std::numeric_limits<int32_t>::max()) {
    return zestor::Error::New(zestor::Format("Value %s cannot be represented as a 32-bit integer.",
                                             n.GeneralText().c_str()));
  }
  // The bounds tested above make this narrowing lossless; without them high bits could be dropped.
  return static_cast<int32_t>(converted.value);
}

}  // namespace

zestor::Result<attr::AnyType> Int32Type::ApplyOrvane5AttributePathStep(
    const ovtypes::AttributePathStep& step) const {
  return PrimitiveStepError(step, String());
}

bool Int32Type::Equal(const attr::Type& other) const {
  return dynamic_cast<const Int32Type*>(&other) != nullptr;
}

ovtypes::Type Int32Type::OrvaneType(const zestor::Context&) const { return ovtypes::NumberType(); }

zestor::Result<attr::AnyValue> Int32Type::ValueFromOrvane(const zestor::Context&,
                                                          const ovtypes::Value& value) const {
  if (!value.IsKnown()) return attr::AnyValue(NewInt32Unknown());
  if (value.IsNull()) return attr::AnyValue(NewInt32Null());
  ovtypes::Number number;
  ZESTOR_RETURN_IF_ERROR(value.As(&number));
  ZESTOR_ASSIGN_OR_RETURN(int32_t integer, ToInt32(number));
  // The value holds the plain integer; the wire number is not kept, as integers in range lose
  // nothing.
  return attr::AnyValue(NewInt32Value(integer));
}

attr::AnyValue Int32Type::ValueType(const zestor::Context&) const { return NewInt32Null(); }

std::pair<attr::AnyValue, diag::Diagnostics> Int32Type::ValueFromInt32(
    const zestor::Context&, const Int32Value& value) const {
  return {value, {}};
}

}  // namespace basetypes
