// MapParameter: a function parameter whose argument is a map of
// ElementType values (basetypes::MapValue). A plain record: set the fields,
// put it into Definition::Parameters (or VariadicParameter).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/context.h"
#include "framework/attr/any_type.h"
#include "framework/function/map_parameter_validator.h"
#include "framework/internal/fwfunction/parameter_with_validate_implementation.h"

namespace function {

struct MapParameter {
  // The element's framework type; required unless CustomType is set.
  attr::AnyType ElementType{};
  // The host may pass a null argument.
  bool AllowNullValue = false;
  // The host may pass a not-yet-known argument.
  bool AllowUnknownValues = false;
  // Optional; a basetypes::MapTypable type returned by GetType unchanged.
  attr::AnyType CustomType{};
  std::string Description{};
  std::string MarkdownDescription{};
  // Required.
  std::string Name{};
  // Run in order on each argument of this parameter.
  std::vector<std::shared_ptr<const MapParameterValidator>> Validators{};

  bool GetAllowNullValue() const { return AllowNullValue; }
  bool GetAllowUnknownValues() const { return AllowUnknownValues; }
  std::string GetDescription() const { return Description; }
  std::string GetMarkdownDescription() const { return MarkdownDescription; }
  std::string GetName() const { return Name; }
  // CustomType when set, else basetypes::MapType of ElementType.
  attr::AnyType GetType() const;
  std::vector<std::shared_ptr<const MapParameterValidator>> GetValidators() const {
    return Validators;
  }

  // Appends the parameter's problems: without CustomType, a dynamic type
  // below the collection and a missing element type; then a missing name.
  void ValidateImplementation(const zestor::Context& ctx,
                              const fwfunction::ValidateParameterImplementationRequest& request,
                              fwfunction::ValidateParameterImplementationResponse* response) const;
};

}  // namespace function
