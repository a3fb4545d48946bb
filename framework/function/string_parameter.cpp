/*
 * Supplies the two parts of StringParameter that need more than its fields: the type an argument
 * is decoded with, and the check of the definition, which looks at the name.
 */
#include "framework/function/string_parameter.h"

#include "framework/function/parameter_implementation_checks.h"
#include "framework/types/basetypes/string_type.h"

namespace function {

attr::AnyType StringParameter::GetType() const {
  if (CustomType) return CustomType;
  // Decoding stops with an error on an absent type, so this default is what lets CustomType stay
  // unset.
  return attr::AnyType::Stateless<basetypes::StringType>();
}

void StringParameter::ValidateImplementation(
    const zestor::Context& /*ctx*/,
    const fwfunction::ValidateParameterImplementationRequest& request,
    fwfunction::ValidateParameterImplementationResponse* response) const {
  ValidateScalarParameterImplementation(Name, request, response);
}

}  // namespace function
