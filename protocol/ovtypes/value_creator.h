// ValueCreator: a native object that knows its wire payload. NewValue asks a
// ValueCreator payload for its real payload first.
#pragma once

#include "common/result.h"
#include "protocol/ovtypes/payload.h"

namespace ovtypes {

class ValueCreator {
 public:
  virtual ~ValueCreator() = default;
  virtual zestor::Result<Payload> ToOrvane5Value() const = 0;
};

}  // namespace ovtypes
