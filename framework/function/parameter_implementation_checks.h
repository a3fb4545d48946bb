// The implementation checks shared by the parameter kinds.
#pragma once

#include <string>

#include "framework/attr/any_type.h"
#include "framework/internal/fwfunction/parameter_with_validate_implementation.h"

namespace function {

// A scalar parameter: only a missing name is a problem.
void ValidateScalarParameterImplementation(
    const std::string& name, const fwfunction::ValidateParameterImplementationRequest& request,
    fwfunction::ValidateParameterImplementationResponse* response);

// A list or map parameter: without a custom type, its collection type
// `type` must hold no dynamic type below the collection and must have its
// element types; then a missing name is a problem.
void ValidateCollectionParameterImplementation(
    const attr::AnyType& custom_type, const attr::AnyType& type, const std::string& name,
    const fwfunction::ValidateParameterImplementationRequest& request,
    fwfunction::ValidateParameterImplementationResponse* response);

}  // namespace function
