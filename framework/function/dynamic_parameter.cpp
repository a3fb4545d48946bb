/*
 * Supplies the type of a dynamic parameter, preferring the custom type, and checks the parameter's
 * definition.
 */
#include "framework/function/dynamic_parameter.h"

#include "framework/function/parameter_implementation_checks.h"
#include "framework/types/basetypes/dynamic_type.h"

namespace function {

attr::AnyType DynamicParameter::GetType() const {
  if (CustomType) return CustomType;
  return attr::AnyType::Stateless<basetypes::DynamicType>();
}

void DynamicParameter::ValidateImplementation(
    const zestor::Context& /*ctx*/,
    const fwfunction::ValidateParameterImplementationRequest& request,
    fwfunction::ValidateParameterImplementationResponse* response) const {
  // Only the name is handed over, so a CustomType that nests dynamic types inside a collection is
  // not reported.
  ValidateScalarParameterImplementation(Name, request, response);
}

}  // namespace function
