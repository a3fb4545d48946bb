// StringParameter: a function parameter whose argument is a String value
// (basetypes::StringValue). A plain record: set the fields, put it into
// Definition::Parameters (or VariadicParameter).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/context.h"
#include "framework/attr/any_type.h"
#include "framework/function/string_parameter_validator.h"
#include "framework/internal/fwfunction/parameter_with_validate_implementation.h"

namespace function {

struct StringParameter {
  // The host may pass a null argument.
  bool AllowNullValue = false;
  // The host may pass a not-yet-known argument.
  bool AllowUnknownValues = false;
  // Optional; a basetypes::StringTypable type returned by GetType unchanged.
  attr::AnyType CustomType{};
  std::string Description{};
  std::string MarkdownDescription{};
  // Required.
  std::string Name{};
  // Run in order on each argument of this parameter.
  std::vector<std::shared_ptr<const StringParameterValidator>> Validators{};

  bool GetAllowNullValue() const { return AllowNullValue; }
  bool GetAllowUnknownValues() const { return AllowUnknownValues; }
  std::string GetDescription() const { return Description; }
  std::string GetMarkdownDescription() const { return MarkdownDescription; }
  std::string GetName() const { return Name; }
  // CustomType when set, else basetypes::StringType.
  attr::AnyType GetType() const;
  std::vector<std::shared_ptr<const StringParameterValidator>> GetValidators() const {
    return Validators;
  }

  // Appends the missing-name problem when Name is empty.
  void ValidateImplementation(const zestor::Context& ctx,
                              const fwfunction::ValidateParameterImplementationRequest& request,
                              fwfunction::ValidateParameterImplementationResponse* response) const;
};

}  // namespace function
