// The "Invalid Function Definition" diagnostic of a parameter without a name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "framework/diag/diagnostic.h"
#include "framework/internal/fwfunction/invalid_function_definition.h"

namespace fwfunction {

// The missing-name error for the parameter at `position` of `function_name`,
// or for its variadic parameter when `position` is absent.
diag::DiagnosticPtr MissingParameterNameDiag(std::string_view function_name,
                                             std::optional<int64_t> position);

}  // namespace fwfunction
