/*
 * Builds the error diagnostics for function parameters whose type lacks an underlying type or
 * holds a dynamic type below a collection. Each public function composes its own detail text and
 * passes it to Diag, which adds the summary and preamble common to them. No type is examined here;
 * the caller has already decided that a diagnostic is due and supplies the name and position to
 * print.
 */
#include "framework/internal/fwtype/parameter_diags.h"

#include <string>

#include "common/text.h"
#include "framework/diag/error_diagnostic.h"
#include "framework/internal/fwfunction/invalid_function_definition.h"

namespace fwtype {
namespace {

// The trailing space is needed, as the users of this text append their next sentence straight
// after it.
constexpr std::string_view kDynamicNotSupported =
    "Dynamic types inside of collections are not currently supported in "
    "orvane-plugin-framework. ";
constexpr std::string_view kTypesRequired =
    "Collection element and object attribute types are always required in Orvane.";

// Joins preamble and detail without a separator, so the preamble itself has to end in the blank
// line that sets the detail apart.
diag::DiagnosticPtr Diag(std::string detail) {
  return diag::NewErrorDiagnostic(
      std::string(fwfunction::kInvalidFunctionDefinitionSummary),
      std::string(fwfunction::kInvalidFunctionDefinitionPreamble) + detail);
}

}  // namespace

diag::DiagnosticPtr ParameterMissingUnderlyingTypeDiag(std::string_view name,
                                                       std::optional<int64_t> position) {
  // Without a position the name is ignored: ("list", nullopt) gives "Variadic parameter is missing
  // underlying type."
  if (!position.has_value()) {
    return Diag("Variadic parameter is missing underlying type.\n\n" + std::string(kTypesRequired));
  }
  return Diag("Parameter " + zestor::Quote(name) + " at position " + std::to_string(*position) +
              " is missing underlying type.\n\n" + std::string(kTypesRequired));
}

diag::DiagnosticPtr ParameterCollectionWithDynamicTypeDiag(int64_t position,
                                                           std::string_view name) {
  return Diag("Parameter " + zestor::Quote(name) + " at position " + std::to_string(position) +
              " contains a collection type with a nested dynamic type.\n\n" +
              std::string(kDynamicNotSupported) +
              "If underlying dynamic values are required, replace the " + zestor::Quote(name) +
              " parameter definition with DynamicParameter instead.");
}

diag::DiagnosticPtr VariadicParameterCollectionWithDynamicTypeDiag(std::string_view name) {
  return Diag("Variadic parameter " + zestor::Quote(name) +
              " contains a collection type with a nested dynamic type.\n\n" +
              std::string(kDynamicNotSupported) +
              "If underlying dynamic values are required, replace the variadic parameter "
              "definition with DynamicParameter instead.");
}

}  // namespace fwtype
