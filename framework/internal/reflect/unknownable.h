// Unknownable: a native type that records whether its value is unknown. The
// conversion tells such a target whether the wire value is unknown before it
// converts it further, and asks it the same when converting back.
#pragma once

#include "common/context.h"
#include "common/error.h"
#include "protocol/ovtypes/payload.h"

namespace reflect {

class Unknownable {
 public:
  virtual ~Unknownable() = default;
  virtual bool GetUnknown(const zestor::Context& ctx) const = 0;
  // The known payload, used when GetUnknown is false. Shared with Nullable: a
  // type implementing both implements GetValue and SetValue once.
  virtual ovtypes::Payload GetValue(const zestor::Context& ctx) const = 0;
  virtual zestor::Error SetUnknown(const zestor::Context& ctx, bool unknown) = 0;
  virtual zestor::Error SetValue(const zestor::Context& ctx, ovtypes::Payload value) = 0;
};

}  // namespace reflect
