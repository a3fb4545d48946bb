// EqualFunction: "equal", whether "number" equals "compare_against", compared exactly.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewEqualFunction();

}  // namespace provider
