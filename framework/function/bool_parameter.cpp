/*
 * Gives BoolParameter its type and the check of its definition, which passes on only the
 * parameter's name.
 */
#include "framework/function/bool_parameter.h"

#include "framework/function/parameter_implementation_checks.h"
#include "framework/types/basetypes/bool_type.h"

namespace function {

attr::AnyType BoolParameter::GetType() const {
  // A custom type that is set wins; an absent handle tests false and falls through to the plain
  // BoolType.
  if (CustomType) return CustomType;
  return attr::AnyType::Stateless<basetypes::BoolType>();
}

void BoolParameter::ValidateImplementation(
    const zestor::Context& /*ctx*/,
    const fwfunction::ValidateParameterImplementationRequest& request,
    fwfunction::ValidateParameterImplementationResponse* response) const {
  ValidateScalarParameterImplementation(Name, request, response);
}

}  // namespace function
