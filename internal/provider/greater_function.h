// GreaterFunction: "greater", whether "number" is above "compare_against", compared exactly.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewGreaterFunction();

}  // namespace provider
