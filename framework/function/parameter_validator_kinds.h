// The twelve value kinds of parameter validators: for each validator interface,
// the parameter extension that carries validators of it. Used by AnyParameter
// to give a parameter record the extension that matches its Validators.
#pragma once

#include "framework/function/parameter_with_bool_validators.h"
#include "framework/function/parameter_with_dynamic_validators.h"
#include "framework/function/parameter_with_float32_validators.h"
#include "framework/function/parameter_with_float64_validators.h"
#include "framework/function/parameter_with_int32_validators.h"
#include "framework/function/parameter_with_int64_validators.h"
#include "framework/function/parameter_with_list_validators.h"
#include "framework/function/parameter_with_map_validators.h"
#include "framework/function/parameter_with_number_validators.h"
#include "framework/function/parameter_with_object_validators.h"
#include "framework/function/parameter_with_set_validators.h"
#include "framework/function/parameter_with_string_validators.h"

namespace function {

// ParameterWithValidatorsOf<V>::type is the extension for validators of the
// interface V; undefined for any other class.
template <typename V>
struct ParameterWithValidatorsOf;

#define ZESTOR_FUNCTION_VALIDATOR_KIND(Kind)                   \
  template <>                                                  \
  struct ParameterWithValidatorsOf<Kind##ParameterValidator> { \
    using type = ParameterWith##Kind##Validators;              \
  }

ZESTOR_FUNCTION_VALIDATOR_KIND(Bool);
ZESTOR_FUNCTION_VALIDATOR_KIND(Dynamic);
ZESTOR_FUNCTION_VALIDATOR_KIND(Float32);
ZESTOR_FUNCTION_VALIDATOR_KIND(Float64);
ZESTOR_FUNCTION_VALIDATOR_KIND(Int32);
ZESTOR_FUNCTION_VALIDATOR_KIND(Int64);
ZESTOR_FUNCTION_VALIDATOR_KIND(List);
ZESTOR_FUNCTION_VALIDATOR_KIND(Map);
ZESTOR_FUNCTION_VALIDATOR_KIND(Number);
ZESTOR_FUNCTION_VALIDATOR_KIND(Object);
ZESTOR_FUNCTION_VALIDATOR_KIND(Set);
ZESTOR_FUNCTION_VALIDATOR_KIND(String);

#undef ZESTOR_FUNCTION_VALIDATOR_KIND

}  // namespace function
