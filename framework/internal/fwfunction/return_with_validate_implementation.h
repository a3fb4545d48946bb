// ReturnWithValidateImplementation: a function return that checks its own
// definition when the definition is validated. Found with dynamic_cast on the
// return.
#pragma once

#include "common/context.h"
#include "framework/diag/diagnostics.h"

namespace fwfunction {

struct ValidateReturnImplementationRequest {};

struct ValidateReturnImplementationResponse {
  diag::Diagnostics Diagnostics{};
};

class ReturnWithValidateImplementation {
 public:
  virtual ~ReturnWithValidateImplementation() = default;
  // Appends the return's implementation problems to `response`.
  virtual void ValidateImplementation(const zestor::Context& ctx,
                                      const ValidateReturnImplementationRequest& request,
                                      ValidateReturnImplementationResponse* response) const = 0;
};

}  // namespace fwfunction
