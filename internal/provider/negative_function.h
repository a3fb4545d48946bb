// NegativeFunction: "negative", whether a number is below zero (negative zero is not).
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewNegativeFunction();

}  // namespace provider
