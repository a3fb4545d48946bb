// FloatTypeBase: what Float32Type and Float64Type share. Their wire type is
// Number; they take no path step and equal any type of the same class.
// CheckFloatRange: the range both accept, numbers whose nearest `Native`
// (float or double) is finite and, for non-zero numbers, not zero.
#pragma once

#include <cmath>
#include <string>
#include <type_traits>

#include "common/error.h"
#include "common/text.h"
#include "framework/attr/any_type.h"
#include "framework/attr/type.h"
#include "framework/types/basetypes/step_errors.h"
#include "protocol/ovtypes/number.h"
#include "protocol/ovtypes/type.h"

namespace basetypes {

// Fails when the nearest Native of `n` is infinite, or zero while `n` is not
// (overflow and underflow).
template <typename Native>
zestor::Error CheckFloatRange(const ovtypes::Number& n) {
  static_assert(std::is_same_v<Native, float> || std::is_same_v<Native, double>);
  double rounded = 0;
  if constexpr (std::is_same_v<Native, float>) {
    rounded = static_cast<double>(n.ToFloat().value);
  } else {
    rounded = n.ToDouble().value;
  }
  if ((rounded == 0 && !n.IsZero()) || std::isinf(rounded)) {
    return zestor::Error::New(
        zestor::Format("Value %s cannot be represented as a %d-bit floating point.",
                       n.GeneralText().c_str(), static_cast<int>(sizeof(Native) * 8)));
  }
  return zestor::Error();
}

template <typename Self>
class FloatTypeBase : public attr::Type {
 public:
  // Takes no step: "cannot apply AttributePathStep %T to basetypes.Float32Type".
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep& step) const override {
    return PrimitiveStepError(step, this->String());
  }
  // Equal to any type of the same class.
  bool Equal(const attr::Type& other) const override {
    return dynamic_cast<const Self*>(&other) != nullptr;
  }
  ovtypes::Type OrvaneType(const zestor::Context&) const override { return ovtypes::NumberType(); }
};

}  // namespace basetypes
