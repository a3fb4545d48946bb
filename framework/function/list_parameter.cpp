/*
 * Resolves the type of a list parameter and checks its definition through the shared collection
 * rules.
 */
#include "framework/function/list_parameter.h"

#include "framework/function/parameter_implementation_checks.h"
#include "framework/types/basetypes/list_type.h"

namespace function {

attr::AnyType ListParameter::GetType() const {
  if (CustomType) return CustomType;
  return basetypes::ListType(ElementType);
}

void ListParameter::ValidateImplementation(
    const zestor::Context& /*ctx*/,
    const fwfunction::ValidateParameterImplementationRequest& request,
    fwfunction::ValidateParameterImplementationResponse* response) const {
  // The built-in list type is formed even when CustomType is set, but the check then skips it, so
  // a missing ElementType is reported only without a custom type.
  ValidateCollectionParameterImplementation(CustomType, basetypes::ListType(ElementType), Name,
                                            request, response);
}

}  // namespace function
