/*
 * Builds the error for a nameless parameter: the shared preamble, then one sentence naming the
 * function and either the position or the variadic parameter.
 */
#include "framework/internal/fwfunction/missing_parameter_name_diag.h"

#include <string>

#include "common/text.h"
#include "framework/diag/error_diagnostic.h"

namespace fwfunction {

diag::DiagnosticPtr MissingParameterNameDiag(std::string_view function_name,
                                             std::optional<int64_t> position) {
  std::string detail(kInvalidFunctionDefinitionPreamble);
  // Presence is tested, not the value: position 0 is the first parameter and must not end up in
  // the variadic branch.
  if (position.has_value()) {
    detail += "Function " + zestor::Quote(function_name) + " - Parameter at position " +
              std::to_string(*position) + " does not have a name";
  } else {
    detail += "Function " + zestor::Quote(function_name) +
              " - The variadic parameter does not have a name";
  }
  return diag::NewErrorDiagnostic(std::string(kInvalidFunctionDefinitionSummary),
                                  std::move(detail));
}

}  // namespace fwfunction
