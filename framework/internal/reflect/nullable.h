// Nullable: a native type that records whether its value is null. The
// conversion tells such a target whether the wire value is null before it
// converts it further, and asks it the same when converting back.
#pragma once

#include "common/context.h"
#include "common/error.h"
#include "protocol/ovtypes/payload.h"

namespace reflect {

class Nullable {
 public:
  virtual ~Nullable() = default;
  virtual bool GetNull(const zestor::Context& ctx) const = 0;
  // The payload, used when GetNull is false. Shared with Unknownable: a type
  // implementing both implements GetValue and SetValue once.
  virtual ovtypes::Payload GetValue(const zestor::Context& ctx) const = 0;
  virtual zestor::Error SetNull(const zestor::Context& ctx, bool null) = 0;
  virtual zestor::Error SetValue(const zestor::Context& ctx, ovtypes::Payload value) = 0;
};

}  // namespace reflect
