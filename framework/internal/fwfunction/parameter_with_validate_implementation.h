// ParameterWithValidateImplementation: a function parameter that checks its
// own definition (name, element types) when the definition is validated.
// Found with dynamic_cast on the parameter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/context.h"
#include "framework/diag/diagnostics.h"

namespace fwfunction {

struct ValidateParameterImplementationRequest {
  std::string FunctionName{};
  // 0-based position; absent for the variadic parameter.
  std::optional<int64_t> ParameterPosition{};
};

struct ValidateParameterImplementationResponse {
  diag::Diagnostics Diagnostics{};
};

class ParameterWithValidateImplementation {
 public:
  virtual ~ParameterWithValidateImplementation() = default;
  // Appends the parameter's implementation problems to `response`.
  virtual void ValidateImplementation(const zestor::Context& ctx,
                                      const ValidateParameterImplementationRequest& request,
                                      ValidateParameterImplementationResponse* response) const = 0;
};

}  // namespace fwfunction
