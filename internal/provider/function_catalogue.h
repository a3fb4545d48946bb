// The catalogue of the provider's check functions: one factory per function,
// in the order the provider lists them.
#pragma once

#include <vector>

#include "framework/function/function.h"

namespace provider {

// A new list of the 36 check-function factories, in catalogue order
// ("not_null" first, "regex" last). Each call of a factory makes a fresh
// function object.
std::vector<function::FunctionFactory> CheckFunctionFactories();

}  // namespace provider
