// LessOrEqualFunction: "less_or_equal", whether "number" is at or below "compare_against", compared
// exactly.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewLessOrEqualFunction();

}  // namespace provider
