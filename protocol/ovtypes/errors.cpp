/*
 * Holds the shared errors of path walking: each function builds its error on first call, once even
 * across threads, and returns that same object every time.
 */
#include "protocol/ovtypes/errors.h"

namespace ovtypes {

const zestor::Error& ErrInvalidStep() {
  static const zestor::Error error = zestor::Error::New("step cannot be applied to this value");
  return error;
}

const zestor::Error& ErrNotAttributePathStepper() {
  static const zestor::Error error =
      zestor::Error::New("doesn't fill ovtypes.AttributePathStepper interface");
  return error;
}

const zestor::Error& ErrStopWalking() {
  static const zestor::Error error = zestor::Error::New("walk stop requested");
  return error;
}

}  // namespace ovtypes
