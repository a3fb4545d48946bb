// Parameter: the contract of one function parameter as the framework reads
// it. Any class offering these six getters is a parameter; the framework's
// own kinds (BoolParameter, StringParameter, ...) are plain records that
// AnyParameter adapts to it. Optional extensions (validators of one value
// kind, fwfunction::ParameterWithValidateImplementation) are found with
// dynamic_cast through AnyParameter::As.
#pragma once

#include <string>

#include "framework/attr/any_type.h"

namespace function {

class Parameter {
 public:
  virtual ~Parameter() = default;

  // Whether the host may pass a null argument (sent to the host).
  virtual bool GetAllowNullValue() const = 0;
  // Whether the host may pass a not-yet-known argument (sent to the host).
  virtual bool GetAllowUnknownValues() const = 0;
  virtual std::string GetDescription() const = 0;
  virtual std::string GetMarkdownDescription() const = 0;
  virtual std::string GetName() const = 0;
  // The argument's framework type; absent when the definition lacks one.
  virtual attr::AnyType GetType() const = 0;
};

}  // namespace function
