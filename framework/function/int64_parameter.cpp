/*
 * Resolves the type of an int64 parameter and checks its definition. A custom type takes the place
 * of the built-in one, and the check is the shared scalar one, which looks at the name alone.
 */
#include "framework/function/int64_parameter.h"

#include "framework/function/parameter_implementation_checks.h"
#include "framework/types/basetypes/int64_type.h"

namespace function {

attr::AnyType Int64Parameter::GetType() const {
  if (CustomType) return CustomType;
  return attr::AnyType::Stateless<basetypes::Int64Type>();
}

void Int64Parameter::ValidateImplementation(
    const zestor::Context& /*ctx*/,
    const fwfunction::ValidateParameterImplementationRequest& request,
    fwfunction::ValidateParameterImplementationResponse* response) const {
  ValidateScalarParameterImplementation(Name, request, response);
}

}  // namespace function
