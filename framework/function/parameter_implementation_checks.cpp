/*
 * Collects the problems in a parameter's definition as diagnostics appended to the response. The
 * collection check examines the element types first and then hands over to the scalar check for
 * the name, so one pass can report several problems.
 */
#include "framework/function/parameter_implementation_checks.h"

#include "framework/internal/fwfunction/missing_parameter_name_diag.h"
#include "framework/internal/fwtype/contains_collection_with_dynamic.h"
#include "framework/internal/fwtype/contains_missing_underlying_type.h"
#include "framework/internal/fwtype/parameter_diags.h"

namespace function {

void ValidateScalarParameterImplementation(
    const std::string& name, const fwfunction::ValidateParameterImplementationRequest& request,
    fwfunction::ValidateParameterImplementationResponse* response) {
  if (name.empty()) {
    response->Diagnostics.Append(
        fwfunction::MissingParameterNameDiag(request.FunctionName, request.ParameterPosition));
  }
}

void ValidateCollectionParameterImplementation(
    const attr::AnyType& custom_type, const attr::AnyType& type, const std::string& name,
    const fwfunction::ValidateParameterImplementationRequest& request,
    fwfunction::ValidateParameterImplementationResponse* response) {
  if (!custom_type) {
    // The two type checks are independent, so one type can draw both diagnostics.
    if (fwtype::ContainsCollectionWithDynamic(type)) {
      response->Diagnostics.Append(
          request.ParameterPosition.has_value()
              ? fwtype::ParameterCollectionWithDynamicTypeDiag(*request.ParameterPosition, name)
              : fwtype::VariadicParameterCollectionWithDynamicTypeDiag(name));
    }
    if (fwtype::ContainsMissingUnderlyingType(type)) {
      response->Diagnostics.Append(
          fwtype::ParameterMissingUnderlyingTypeDiag(name, request.ParameterPosition));
    }
  }
  // Runs with a custom type too, since the name is required either way.
  ValidateScalarParameterImplementation(name, request, response);
}

}  // namespace function
