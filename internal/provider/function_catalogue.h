// The catalogue of the provider's check functions: one factory per function,
// in the order the provider lists them.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/function/function.h"

namespace provider {

// A new list of the check-function factories, in catalogue order ("not_null"
// first, "regex" last). Each call of a factory makes a fresh function object.
std::vector<function::FunctionFactory> CheckFunctionFactories();

// How many functions the catalogue holds: what the provider lists on every
// path, so that checks of a listing's size follow the catalogue.
size_t CheckFunctionCount();

}  // namespace provider
