// NotEqualFunction: "not_equal", whether "number" differs from "compare_against", compared exactly.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewNotEqualFunction();

}  // namespace provider
