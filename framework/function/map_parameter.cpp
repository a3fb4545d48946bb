/*
 * Resolves the type of a map parameter and checks its definition through the shared collection
 * rules.
 */
#include "framework/function/map_parameter.h"

#include "framework/function/parameter_implementation_checks.h"
#include "framework/types/basetypes/map_type.h"

namespace function {

attr::AnyType MapParameter::GetType() const {
  if (CustomType) return CustomType;
  return basetypes::MapType(ElementType);
}

void MapParameter::ValidateImplementation(
    const zestor::Context& /*ctx*/,
    const fwfunction::ValidateParameterImplementationRequest& request,
    fwfunction::ValidateParameterImplementationResponse* response) const {
  // Passes the type built from ElementType rather than GetType(): the element checks concern the
  // built-in map type and are skipped once CustomType is set.
  ValidateCollectionParameterImplementation(CustomType, basetypes::MapType(ElementType), Name,
                                            request, response);
}

}  // namespace function
