/*
 * Resolves the type of a number parameter and checks its definition. A set CustomType wins over
 * the stateless built-in type, and the definition check comes down to the shared test for a
 * missing name.
 */
#include "framework/function/number_parameter.h"

#include "framework/function/parameter_implementation_checks.h"
#include "framework/types/basetypes/number_type.h"

namespace function {

attr::AnyType NumberParameter::GetType() const {
  if (CustomType) return CustomType;
  return attr::AnyType::Stateless<basetypes::NumberType>();
}

void NumberParameter::ValidateImplementation(
    const zestor::Context& /*ctx*/,
    const fwfunction::ValidateParameterImplementationRequest& request,
    fwfunction::ValidateParameterImplementationResponse* response) const {
  ValidateScalarParameterImplementation(Name, request, response);
}

}  // namespace function
