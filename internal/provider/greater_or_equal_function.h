// GreaterOrEqualFunction: "greater_or_equal", whether "number" is at or above "compare_against",
// compared exactly.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewGreaterOrEqualFunction();

}  // namespace provider
