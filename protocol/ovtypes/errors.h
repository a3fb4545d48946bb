// The module's fixed errors, compared by identity with Error::Is.
#pragma once

#include "common/error.h"

namespace ovtypes {

// "step cannot be applied to this value": a path step that does not fit.
const zestor::Error& ErrInvalidStep();
// "doesn't fill ovtypes.AttributePathStepper interface": a walk start that
// cannot take steps.
const zestor::Error& ErrNotAttributePathStepper();
// "walk stop requested": returned by a Walk callback to end the walk early;
// Walk swallows it.
const zestor::Error& ErrStopWalking();

}  // namespace ovtypes
