// Extension of attr::Type for types that validate incoming wire values
// beyond what ValueFromOrvane checks. Found with dynamic_cast.
#pragma once

#include "common/context.h"
#include "framework/diag/diagnostics.h"
#include "framework/path/path.h"
#include "protocol/ovtypes/value.h"

namespace xattr {

class TypeWithValidate {
 public:
  virtual ~TypeWithValidate() = default;
  // Diagnostics attached to `path` for the problems found in `value`.
  virtual diag::Diagnostics Validate(const zestor::Context& ctx, const ovtypes::Value& value,
                                     const path::Path& path) const = 0;
};

}  // namespace xattr
