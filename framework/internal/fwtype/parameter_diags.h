// The "Invalid Function Definition" diagnostics of parameter types.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "framework/diag/diagnostic.h"

namespace fwtype {

// The parameter `name` (at `position`, or the variadic parameter when absent)
// has a collection type without element type.
diag::DiagnosticPtr ParameterMissingUnderlyingTypeDiag(std::string_view name,
                                                       std::optional<int64_t> position);
// The parameter `name` at `position` has a dynamic type below a collection.
diag::DiagnosticPtr ParameterCollectionWithDynamicTypeDiag(int64_t position, std::string_view name);
// The variadic parameter `name` has a dynamic type below a collection.
diag::DiagnosticPtr VariadicParameterCollectionWithDynamicTypeDiag(std::string_view name);

}  // namespace fwtype
