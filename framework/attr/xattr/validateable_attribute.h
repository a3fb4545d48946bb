// Extension of attr::Value for values that validate themselves. Found with
// dynamic_cast.
#pragma once

#include "common/context.h"
#include "framework/diag/diagnostics.h"
#include "framework/path/path.h"

namespace xattr {

struct ValidateAttributeRequest {
  // Where the value sits.
  path::Path Path;
};

struct ValidateAttributeResponse {
  diag::Diagnostics Diagnostics;
};

class ValidateableAttribute {
 public:
  virtual ~ValidateableAttribute() = default;
  // Adds the problems found to `response->Diagnostics`.
  virtual void ValidateAttribute(const zestor::Context& ctx,
                                 const ValidateAttributeRequest& request,
                                 ValidateAttributeResponse* response) const = 0;
};

}  // namespace xattr
